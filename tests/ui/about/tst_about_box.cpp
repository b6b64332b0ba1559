/*
 * Checks the about box: its text, layout, modal results, keys and place on the screen. ShowModal()
 * blocks until the box closes, so a test first schedules its actions with whenOpen(), and they run
 * inside the box's event loop. What they see goes into the test's local variables, which are
 * mostly checked after ShowModal() has returned. Each test gets a fresh application with a
 * scripted modal host.
 */
#include "ui/about/version_info.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/ttimer.h"
#include "tests/support/scripted_modal_host.h"
#include "ui/about/taboutbox.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

class TstAboutBox : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> application_;

    // Runs `action` on the box once it is open.
    static void whenOpen(QWidget* box, const std::function<void(QWidget*)>& action, int delay = 50)
    {
        // Call this before ShowModal(), whose event loop fires the timer. The action is copied
        // because the caller's temporary function object is gone by then; whatever it captured by
        // reference must still be alive. With the box as context, the timer is dropped if the box
        // is destroyed first.
        QTimer::singleShot(delay, box, [action] {
            QWidget* box = QApplication::activeModalWidget();
            if (box)
                action(box);
        });
    }

private slots:
    void init()
    {
        application_ = std::make_unique<TApplication>();
        application_->SetModalHost(std::make_unique<ScriptedModalHost>());
    }
    void cleanup() { application_.reset(); }

    void memoText()
    {
        using namespace version_info;
        const QStringList lines{"Ezgilik",
                                QString("Yazan : %1").arg(kAuthor),
                                QString("Yapımcı : %1").arg(kCompanyName),
                                "Sürüm : 1.0.0.2",
                                "Product Versiyon : 2.0.0.0",
                                "Web   \t: ",
                                kWeb,
                                QString("mail     \t: %1").arg(kEmail),
                                QString("icq\t: %1").arg(kIcq),
                                QString("msn\t: %1 ").arg(kMsn),
                                " "};
        TAboutBox box;
        // Compared exactly, tabs and trailing spaces included; the last of the 11 lines is a
        // single space.
        QCOMPARE(box.Memo1->toPlainText().split('\n'), lines);
        QCOMPARE(QString(kCompanyName), QString("Kestane Software"));
        QVERIFY(!box.Memo1->isEnabled());  // no focus, selection or scrolling
        QCOMPARE(box.windowTitle(), QString("Hakkımızda"));
        QCOMPARE(box.size(), QSize(298, 213));
    }

    // Every line fits the memo's 145 pixels on one line of its own, the
    // messenger address too; run at scale 1 and again at scale 2.
    void memoShowsEveryLine()
    {
        TAboutBox box;
        box.show();
        QPlainTextEdit& memo = *box.Memo1;
        QCOMPARE(memo.viewport()->height(), 145);
        int lines = 0;
        for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
            QCOMPARE(block.layout()->lineCount(), 1);
            // cursorRect() is in viewport coordinates, so rows 0 to 144 are what shows without
            // scrolling; a bottom of 145 is already cut off.
            const QRect shown = memo.cursorRect(QTextCursor(block));
            QVERIFY2(shown.top() >= 0 && shown.bottom() < 145, qPrintable(block.text()));
            ++lines;
        }
        QCOMPARE(lines, 11);
    }

    // Modal, with the main window's timers ticking behind it; OK gives 1,
    // the close box 2.
    void modalWhileTimersTick()
    {
        TAboutBox box;
        TTimer timer;
        timer.SetInterval(100);
        int ticks = 0;
        timer.OnTimer = [&](QObject*) { ++ticks; };
        bool modal = false;
        // The click waits 600 ms, time for about six ticks of 100 ms; asking for three leaves room
        // for a slow machine.
        whenOpen(&box, [&](QWidget* open) {
            modal = open == &box && box.isModal();
            QTest::mouseClick(box.OKButton, Qt::LeftButton);
        }, 600);
        QCOMPARE(box.ShowModal(), 1);
        QVERIFY(modal);
        QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
        whenOpen(&box, [](QWidget* open) { open->close(); });
        QCOMPARE(box.ShowModal(), 2);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        TAboutBox box;
        bool stillOpen = false;
        bool focusOnOk = false;
        whenOpen(&box, [&](QWidget*) {
            // Shown, the box is the active window and keys go to its OK button.
            QApplication::setActiveWindow(&box);
            // Stored and checked after ShowModal(): a failing QVERIFY here would return from the
            // lambda only, skipping the steps that close the box.
            focusOnOk = QApplication::focusWidget() == box.OKButton;
            QTest::keyClick(box.OKButton, Qt::Key(key));
            // Gives the box 50 ms to react to the key. If it is still open, as expected for
            // Escape, the click closes it so that ShowModal() can return. If it has closed,
            // `stillOpen` stays false whether or not this timer still fires.
            QTimer::singleShot(50, &box, [&] {
                stillOpen = box.isVisible();
                if (stillOpen)
                    QTest::mouseClick(box.OKButton, Qt::LeftButton);
            });
        });
        box.ShowModal();
        QVERIFY(focusOnOk);
        QCOMPARE(stillOpen, !closes);
    }

    // Centred the first time; where the user left it afterwards.
    void placement()
    {
        TAboutBox box;
        QPoint first, second;
        whenOpen(&box, [&](QWidget*) {
            first = box.frameGeometry().center();
            box.move(10, 20);
            box.close();
        });
        box.ShowModal();
        // The same box object is shown again, so this reads the place carried over from the first
        // showing.
        whenOpen(&box, [&](QWidget*) {
            second = box.pos();
            box.close();
        });
        box.ShowModal();
        const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
        // Allows for rounding: a centre off by (2, 2) has length 4 and passes, (3, 2) has 5 and
        // fails.
        QVERIFY2((first - centre).manhattanLength() <= 4, qPrintable(QString("%1,%2").arg(first.x()).arg(first.y())));
        QCOMPARE(second, QPoint(10, 20));
    }
};

QTEST_MAIN(TstAboutBox)
#include "tst_about_box.moc"

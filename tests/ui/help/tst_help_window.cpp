#include "platform/toolkit/application.h"
#include "platform/toolkit/tfilelistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "ui/main_window/unit1.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"
#include "ui/help/tform3.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

class TstHelpWindow : public QObject {
    Q_OBJECT

private slots:
    void address_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("address");
        QTest::newRow("ordinary") << "/home/ali/Müzik" << "/home/ali/Müzik/yardim/yardim.htm";
        // The directory is joined as it stands: the root's own slash stays, and the address begins
        // with two.
        QTest::newRow("root") << "/" << "//yardim/yardim.htm";
        QTest::newRow("Turkish letters") << "/home/şükrü/Şarkılar ğİı" << "/home/şükrü/Şarkılar ğİı/yardim/yardim.htm";
    }
    void address()
    {
        QFETCH(QString, directory);
        QFETCH(QString, address);
        QCOMPARE(helpPageAddress(directory), address);
    }

    // The page below the directory the program was started in is requested
    // once, when the window is created; a later change of the current
    // directory changes nothing.
    void requestsThePageOnceFromTheStartDirectory()
    {
        QTemporaryDir started;
        QDir(started.path()).mkpath("yardim");
        fixtures::writeFile(started.path() + "/yardim", "yardim.htm", "<html><body><a href='iki.htm'>iki</a></body></html>");
        fixtures::writeFile(started.path() + "/yardim", "iki.htm", "<html><body>ikinci sayfa</body></html>");
        const QString before = QDir::currentPath();
        QDir::setCurrent(started.path());
        TForm3 help;
        QDir::setCurrent(before);
        // The temporary path may lead through a symbolic link, while the current directory is
        // reported resolved; canonicalPath() brings both to the same form.
        QCOMPARE(help.FileListBox1->Directory(), QDir(started.path()).canonicalPath());
        QVERIFY(!help.isVisible());
        QCOMPARE(help.WebBrowser1->source().toLocalFile(),
                 QDir(started.path()).canonicalPath() + "/yardim/yardim.htm");

        // The user follows a link; showing the window again keeps that page.
        help.WebBrowser1->setSource(QUrl("iki.htm"));
        // The relative address was resolved against the page on show; the current directory is
        // already back at its old value and plays no part.
        QVERIFY(help.WebBrowser1->toPlainText().contains("ikinci sayfa"));
        FormFixture fixture;
        // The button on the main form reaches the help window through this global. It points at a
        // local object here, so it is cleared again before `help` goes out of scope.
        Form3 = &help;
        // Created after the link was followed, so it counts only loads that come from the two
        // clicks.
        QSignalSpy loads(help.WebBrowser1, &QTextBrowser::sourceChanged);
        fixture.click(fixture.form().SpeedButton10);
        fixture.click(fixture.form().SpeedButton10);
        Form3 = nullptr;
        QVERIFY(help.isVisible());
        QCOMPARE(loads.size(), 0);
        QVERIFY(help.WebBrowser1->toPlainText().contains("ikinci sayfa"));
        QCOMPARE(QApplication::topLevelWidgets().count(&help), 1);
        help.close();
        QVERIFY(!help.isVisible());
    }

    // The help page that ships with the program loads, and every picture
    // it shows is there.
    void shippedPageIsComplete()
    {
        const QString folder = QStringLiteral(EZGILIK_SOURCE_DIR) + "/yardim";
        QFile page(folder + "/yardim.htm");
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        QVERIFY(html.contains("SoundFont"));
        QVERIFY(html.contains("fluid-soundfont-gm"));
        for (const char* hint : {"Oynat", "Bekle", "Önceki Parça", "Sonraki Parça", "Durdur", "Parça Ekle",
                                    "Parça Çıkart", "Hepsini Temizle", "Müzik Listesini Kaydet",
                                    "Müzik Listesini Aç", "Yardım Dosyası", "info", "çıkış", "Volume"})
            QVERIFY2(html.contains(QString::fromUtf8(hint)), hint);
        // Captures what stands between the quotes: src="a.png" gives a.png, which is then looked
        // for in the page's own folder.
        const QRegularExpression image("src=\"([^\"]+)\"");
        for (const QRegularExpressionMatch& m : image.globalMatch(html))
            QVERIFY2(QFile::exists(folder + "/" + m.captured(1)), qPrintable(m.captured(1)));

        const QString before = QDir::currentPath();
        QDir::setCurrent(EZGILIK_SOURCE_DIR);
        TForm3 help;
        QDir::setCurrent(before);
        // The title comes from the document the browser has parsed, so this shows the page was
        // loaded into the window, beyond the file being readable.
        QCOMPARE(help.WebBrowser1->documentTitle(), QString("Ezgilik Yardım"));
    }

    // Every text question a screen reader asks of the page is answered, at
    // once: each boundary, at, before and after offsets from the picture
    // that opens the page to past its end. The pieces hold their offset,
    // follow each other, and show no picture as an object.
    void everyTextQuestionIsAnswered()
    {
        TApplication application;
        const QString before = QDir::currentPath();
        QDir::setCurrent(EZGILIK_SOURCE_DIR);
        TForm3 help;
        QDir::setCurrent(before);
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(help.WebBrowser1);
        QVERIFY(page && page->textInterface());
        QAccessibleTextInterface& text = *page->textInterface();
        const int count = text.characterCount();
        QVERIFY(count > 1000);

        QElapsedTimer clock;
        clock.start();
        for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::SentenceBoundary,
                                    QAccessible::LineBoundary, QAccessible::ParagraphBoundary,
                                    QAccessible::NoBoundary}) {
            for (const int offset : {-1, 0, 1, 2, 3, 40, count / 2, count - 2, count - 1, count, count + 5}) {
                const QString where = QString("boundary %1 at %2").arg(boundary).arg(offset);
                int start = -2;
                int end = -2;
                const QString at = text.textAtOffset(offset, boundary, &start, &end);
                QCOMPARE(at, text.text(start, end));
                QVERIFY2(!at.contains(QChar::ObjectReplacementCharacter), qPrintable(where));
                if (offset >= 0 && offset < count)
                    QVERIFY2(start <= offset && offset < end, qPrintable(where));
                int beforeStart = -2;
                int beforeEnd = -2;
                text.textBeforeOffset(offset, boundary, &beforeStart, &beforeEnd);
                QVERIFY2(beforeEnd <= std::max(start, 0) && beforeStart <= beforeEnd, qPrintable(where));
                int afterStart = -2;
                int afterEnd = -2;
                text.textAfterOffset(offset, boundary, &afterStart, &afterEnd);
                QVERIFY2(afterStart >= end && afterStart <= afterEnd && afterEnd <= count, qPrintable(where));
            }
        }
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));

        // A link takes the caret to its target; Escape closes the window.
        QUrl target = help.WebBrowser1->source();
        target.setFragment("dugmeler");
        help.WebBrowser1->setSource(target);
        QCOMPARE(help.WebBrowser1->textCursor().block().text().trimmed(), QString("Düğmeler"));
        help.Show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        QTest::keyClick(help.WebBrowser1, Qt::Key_Escape);
        QVERIFY(!help.isVisible());

        // The page's links are its parts too: Tab moves to the first, which
        // says it has the focus, by its words.
        help.Show();
        QVERIFY(QTest::qWaitForWindowActive(&help));
        help.WebBrowser1->setFocus();
        help.WebBrowser1->moveCursor(QTextCursor::Start);
        QTest::keyClick(help.WebBrowser1, Qt::Key_Tab);
        QAccessibleInterface* focused = nullptr;
        for (int i = 0; i < page->childCount(); ++i) {
            if (page->child(i)->state().focused)
                focused = page->child(i);
        }
        QVERIFY(focused);
        QCOMPARE(focused->role(), QAccessible::Link);
        QCOMPARE(focused->text(QAccessible::Name), QString("Başlarken"));
        help.close();

        // The heading after the logo: the picture is a space of its own
        // piece, then the word.
        int start = 0;
        int end = 0;
        QCOMPARE(text.textAtOffset(0, QAccessible::WordBoundary, &start, &end), QString("  "));
        QCOMPARE(text.textAtOffset(2, QAccessible::WordBoundary, &start, &end), QString("Ezgilik \n"));
        QCOMPARE(text.textAtOffset(0, QAccessible::CharBoundary, &start, &end), QString(" "));
    }
};

QTEST_MAIN(TstHelpWindow)
#include "tst_help_window.moc"

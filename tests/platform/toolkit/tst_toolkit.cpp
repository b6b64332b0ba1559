#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"
#include "platform/toolkit/translations.h"
#include "tests/support/scripted_modal_host.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeView>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

class TstToolkit : public QObject {
    Q_OBJECT
    TApplication* application_ = nullptr;
    // Not owned: init hands the host over to the application, so this pointer is for use only
    // between init and cleanup.
    ScriptedModalHost* boxes_ = nullptr;

private slots:
    void init()
    {
        application_ = new TApplication;
        auto boxes = std::make_unique<ScriptedModalHost>();
        boxes_ = boxes.get();
        application_->SetModalHost(std::move(boxes));
    }
    void cleanup() { delete application_; }

    // The rows fit one rule: a full stop is added when the last character's code is above that of
    // '.', 0x2E. So ')' 0x29 and '-' 0x2D get none, '/' 0x2F and 'ı' U+0131 do; an empty message
    // stays empty.
    void errorBoxAppendsFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "No MCI device open" << "No MCI device open.";
        QTest::newRow("closing parenthesis") << "List index out of bounds (-1)" << "List index out of bounds (-1)";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("minus sorts before full stop") << "a-" << "a-";
        QTest::newRow("slash sorts after") << "a/" << "a/.";
        QTest::newRow("turkish letter") << "Dosya bulunamadı" << "Dosya bulunamadı.";
        QTest::newRow("empty") << "" << "";
    }
    void errorBoxAppendsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    // HandleEvent must catch what the callable throws, here an EMCIDeviceError and a plain
    // std::runtime_error, and turn it into a box. The second call is reached only if the first
    // exception did not escape.
    void guardShowsErrorBoxWithTitleAtThatMoment()
    {
        application_->SetTitle("abc-");
        application_->HandleEvent([] { throw EMCIDeviceError("No MCI device open"); });
        application_->HandleEvent([] { throw std::runtime_error("plain"); });
        QCOMPARE(boxes_->messages.size(), 2);
        QCOMPARE(boxes_->messages[0].caption, QString("abc-"));
        QCOMPARE(boxes_->messages[0].text, QString("No MCI device open."));
        QCOMPARE(boxes_->messages[0].icon, MessageBoxRequest::Icon::Stop);
        QCOMPARE(boxes_->messages[1].text, QString("plain."));
    }

    void listBoxSelectionAndEntries()
    {
        TListBox list;
        for (const char* entry : {"a", "b", "c"})
            list.Items().Append(entry);
        QCOMPARE(list.ItemIndex(), -1);
        list.SetItemIndex(1);
        QCOMPARE(list.ItemIndex(), 1);
        list.SetItemIndex(3);  // outside: no error, nothing selected
        QCOMPARE(list.ItemIndex(), -1);
        list.SetItemIndex(-2);
        QCOMPARE(list.ItemIndex(), -1);
        // Selects the last entry, so after the deletion index 2 no longer exists, and no neighbour
        // may be selected in its place.
        list.SetItemIndex(2);
        list.DeleteSelected();
        QCOMPARE(list.Items().Count(), 2);
        QCOMPARE(list.ItemIndex(), -1);
        list.DeleteSelected();  // nothing selected: nothing removed
        QCOMPARE(list.Items().Count(), 2);

        for (int index : {-1, 2}) {
            try {
                list.Items().Get(index);
                QFAIL("reading outside the list must raise");
            } catch (const EStringListError& e) {
                QCOMPARE(e.Message(), QString("List index out of bounds (%1)").arg(index));
            }
        }
    }

    // Once an entry is selected, nothing the user does leaves none.
    void listBoxUserKeepsASelection()
    {
        TListBox list;
        list.resize(200, 200);
        for (const char* entry : {"a", "b", "c"})
            list.Items().Append(entry);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // visualRect is in viewport coordinates, so the clicks go to viewport(), not to the list
        // itself.
        const QPoint second = list.visualRect(list.Items().index(1)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(list.ItemIndex(), 1);
        // In Qt's item views Ctrl+click, Ctrl+Space and a click on empty space can each clear a
        // selection; the steps from here on try them in turn.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, second);
        QCOMPARE(list.ItemIndex(), 1);
        QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(list.ItemIndex(), 1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(100, 190));  // below the entries
        QCOMPARE(list.ItemIndex(), 1);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.ItemIndex(), 2);
        list.SetItemIndex(-1);  // the program still can
        QCOMPARE(list.ItemIndex(), -1);
    }

    // A press outside the thumb, on the groove or the tick area below it,
    // moves a page toward the press, on while held until the thumb reaches
    // it; the release raises OnChange once more, as the end of a drag does.
    void trackBarPagesTowardAPress()
    {
        QWidget window;
        TTrackBar bar(&window);
        bar.setGeometry(0, 0, 234, 22);
        bar.setTickPosition(QSlider::TicksBelow);
        bar.SetMax(255);
        bar.setPageStep(10);
        // Set before OnChange is assigned, so the counter starts with the user's first press.
        bar.SetPosition(57);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int changes = 0;
        bar.OnChange = [&](QObject*) { ++changes; };
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(220, 18));  // the tick area, right of the thumb
        QCOMPARE(bar.Position(), 67);
        QCOMPARE(changes, 2);  // the step and the release
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(2, 6));  // the groove, left of the thumb
        QCOMPARE(bar.Position(), 57);

        QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(230, 6));
        QTest::qWait(1500);  // held: on to the press, not past it
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(230, 6));
        // A bound, not an exact value, since the stop depends on the thumb's width. In pages of 10
        // from 57 the first position that passes is 237, after 18 steps.
        QVERIFY2(bar.Position() >= 235, qPrintable(QString::number(bar.Position())));
        // The repeat must end with the release: 200 ms later the position is unchanged.
        const int reached = bar.Position();
        QTest::qWait(200);
        QCOMPARE(bar.Position(), reached);
    }

    // Clear makes this batch more than appending, so views get one modelReset at EndUpdate and no
    // rowsInserted. The spies are created after "old" is added, so they count the batch alone.
    void listBoxLoadsUnderSuspendedRedrawAsOneReset()
    {
        TListBox list;
        list.Items().Append("old");
        QSignalSpy inserted(&list.Items(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list.Items(), &QAbstractItemModel::modelReset);
        list.Items().BeginUpdate();
        list.Items().Clear();
        for (int i = 0; i < 1000; ++i)
            list.Items().Append(QString::number(i));
        QCOMPARE(reset.size(), 0);
        list.Items().EndUpdate();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(list.Items().Count(), 1000);
        QCOMPARE(list.model()->rowCount(), 1000);
        QCOMPARE(list.Items().Get(999), QString("999"));
    }

    // Entries only appended under suspended redraw (files handed over, a
    // drop) come as one insertion: the selected entry stays selected.
    void listBoxAppendsUnderSuspendedRedrawKeepingTheSelection()
    {
        TListBox list;
        list.Items().Append("a");
        list.Items().Append("b");
        list.SetItemIndex(1);
        QSignalSpy inserted(&list.Items(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list.Items(), &QAbstractItemModel::modelReset);
        list.Items().BeginUpdate();
        for (int i = 0; i < 1000; ++i)
            list.Items().Append(QString::number(i));
        // Count and Get already see the pending entries while views have heard nothing: 2 + 1000
        // entries, and index 1001 holds the text 1001 - 2 = 999.
        QCOMPARE(list.Items().Count(), 1002);
        QCOMPARE(list.Items().Get(1001), QString("999"));
        QCOMPARE(inserted.size(), 0);
        list.Items().EndUpdate();
        QCOMPARE(reset.size(), 0);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(list.model()->rowCount(), 1002);
        // A model reset would have cleared the selection; a single insertion after row 1 leaves it
        // alone.
        QCOMPARE(list.ItemIndex(), 1);
    }

    void enablingRunningTimerKeepsItsPeriod()
    {
        TTimer timer;
        QElapsedTimer clock;
        qint64 firstTick = -1;
        timer.OnTimer = [&](QObject*) {
            if (firstTick < 0)
                firstTick = clock.elapsed();
        };
        // This starts the timer, with no SetEnabled call before it. The clock starts right after;
        // ticks need the event loop, so none can come in between.
        timer.SetInterval(1000);
        clock.start();
        QTest::qWait(600);
        timer.SetEnabled(true);  // already running: must not restart the period
        QTRY_VERIFY_WITH_TIMEOUT(firstTick >= 0, 3000);
        // The kept period ticks near 1000 ms, a restarted one not before 600 + 1000 = 1600 ms; the
        // limit lies between the two.
        QVERIFY2(firstTick < 1450, qPrintable(QString::number(firstTick)));
    }

    // A plain QTimer with interval 0 fires on every pass of the event loop, so 0 has to be handled
    // as off. Enabling the timer again must not start it either.
    void timerWithIntervalZeroDoesNotTick()
    {
        TTimer timer;
        int ticks = 0;
        timer.OnTimer = [&](QObject*) { ++ticks; };
        timer.SetInterval(0);
        QTest::qWait(200);
        timer.SetEnabled(false);
        timer.SetEnabled(true);
        QTest::qWait(200);
        QCOMPARE(ticks, 0);
    }

    void trackBarChangeEvents()
    {
        TTrackBar bar;
        int changes = 0;
        bar.OnChange = [&](QObject*) { ++changes; };
        // Raising Max comes first, to make room for 57, and raises no event: the count of 1 below
        // is the move alone.
        bar.SetMax(255);
        bar.SetPosition(57);
        bar.SetPosition(57);  // same value by code: no event
        QCOMPARE(changes, 1);
        bar.SetPosition(300);  // clamps
        QCOMPARE(bar.Position(), 255);
        bar.SetMax(-1);  // below Min: ignored
        QCOMPARE(bar.Max(), 255);
        QCOMPARE(changes, 2);
    }

    // An arrow key moves a bar spoken in per cent by a whole per cent, from
    // wherever the thumb stands, as a screen reader says it.
    void trackBarArrowsMoveOneSpokenStep_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("spoken");
        QTest::newRow("Up from 60") << 153 << int(Qt::Key_Up) << 61;
        QTest::newRow("Right from 60") << 153 << int(Qt::Key_Right) << 61;
        QTest::newRow("Down from 61") << 156 << int(Qt::Key_Down) << 60;
        QTest::newRow("Left from between 60 and 61") << 154 << int(Qt::Key_Left) << 59;
        QTest::newRow("Up at the top") << 255 << int(Qt::Key_Up) << 100;
        QTest::newRow("Down at the bottom") << 0 << int(Qt::Key_Down) << 0;
        QTest::newRow("Down from 1") << 3 << int(Qt::Key_Down) << 0;
    }
    void trackBarArrowsMoveOneSpokenStep()
    {
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(int, spoken);
        installToolkitAccessibility();
        TTrackBar bar;
        bar.SetMax(255);
        bar.SetSpokenMaximum(100);
        bar.SetPosition(position);
        int changes = 0;
        bar.OnChange = [&](QObject*) { ++changes; };
        QTest::keyClick(&bar, static_cast<Qt::Key>(key));
        QCOMPARE(bar.SpokenValue(bar.Position()), spoken);
        QCOMPARE(QAccessible::queryAccessibleInterface(&bar)->valueInterface()->currentValue().toInt(), spoken);
        // A key that moves the thumb is passed on.
        QCOMPARE(changes, bar.Position() == position ? 0 : 1);
        // A bar spoken as it is keeps its own step.
        TTrackBar plain;
        plain.SetMax(255);
        plain.SetPosition(153);
        QTest::keyClick(&plain, Qt::Key_Up);
        QCOMPARE(plain.Position(), 154);
    }

    // A progress bar's moves reach a screen reader only while it has the
    // focus, and then at most once every 10 s.
    void progressBarToldOnlyWithTheFocus()
    {
        installToolkitAccessibility();
        QWidget window;
        auto* bar = new TTrackBar(&window);
        auto* other = new TTrackBar(&window);
        bar->SetMax(1000);
        bar->SetSpokenAsProgress([] { return QStringLiteral("00:01 / 16:40"); });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // As the accessibility bridge does: a value change of an object that
        // has no value at that moment goes to no screen reader.
        int told = 0;
        connect(bar, &QSlider::valueChanged, this, [&] {
            if (QAccessible::queryAccessibleInterface(bar)->valueInterface())
                ++told;
        });
        other->setFocus();
        for (int second = 1; second <= 30; ++second)
            bar->SetPosition(second);
        QCOMPARE(told, 0);
        bar->setFocus();
        bar->SetPosition(31);
        bar->SetPosition(32);
        QCOMPARE(told, 1);
        QCOMPARE(bar->Position(), 32);
    }

    // Qt's own file dialog in the user's language, its columns wide enough
    // for their headers.
    void fileDialogSpeaksTurkish()
    {
        installQtTranslations(QLocale(QLocale::Turkish, QLocale::Turkey));
        QFileDialog dialog;
        // A native dialog would have no Qt child widgets for findChildren to read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        fitFileDialogColumns(dialog);
        QStringList texts;
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text().remove(u'&');
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text().remove(u'&');
        QVERIFY2(texts.contains("Aç") && texts.contains("İptal") && texts.contains("Dosya adı:"),
                 qPrintable(texts.join('|')));
        const QHeaderView* header = dialog.findChild<QTreeView*>()->header();
        for (int section = 0; section < header->count(); ++section)
            QVERIFY(header->sectionSize(section) >= header->sectionSizeHint(section));
    }

    // Five file dialogs and a message box in a row, each over the window
    // that opened it: when each closes, that window is active again and the
    // control that had the focus has it back.
    void boxesGiveTheFocusBack()
    {
        QWidget window;
        auto* list = new TListBox(&window);
        auto* bar = new TTrackBar(&window);
        bar->move(0, 200);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The bar gets the focus though the list was created first, so focus merely handed to the
        // first child would be noticed.
        bar->setFocus();
        QtModalHost host;
        for (int i = 0; i < 6; ++i) {
            QWidget* parent = nullptr;
            // Queued before the host call, which blocks in its own event loop until the box
            // closes; the timer fires inside that loop, notes the parent and closes the box.
            QTimer::singleShot(50, this, [&parent] {
                QWidget* box = QApplication::activeModalWidget();
                QVERIFY(box);
                parent = box->parentWidget();
                box->close();
            });
            if (i < 5)
                QVERIFY(!host.runFileDialog({FileDialogRequest::Kind::Open, {}, {}}));
            else
                host.showMessageBox({"Ezgilik", "Bir ileti", MessageBoxRequest::Icon::None});
            QCOMPARE(parent, &window);
            // Activation comes back through the window system, so it is awaited rather than read
            // at once.
            QTRY_COMPARE(QApplication::activeWindow(), &window);
            QVERIFY(bar->hasFocus());
        }
        QVERIFY(!list->hasFocus());
    }

    // One ampersand vanishes and underlines the next character, a double one stands for itself,
    // and markup characters are escaped as HTML.
    void labelAccelerator_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("html");
        QTest::newRow("plain") << "abc" << "abc";
        QTest::newRow("single ampersand") << "R&B" << "R<u>B</u>";
        QTest::newRow("double ampersand") << "R&&B" << "R&amp;B";
        QTest::newRow("turkish letter underlined") << "a&şb" << "a<u>ş</u>b";
        QTest::newRow("markup is text") << "<b>" << "&lt;b&gt;";
    }
    void labelAccelerator()
    {
        QFETCH(QString, caption);
        QFETCH(QString, html);
        QCOMPARE(accelCaptionHtml(caption), QString("<span style=\"white-space:pre\">%1</span>").arg(html));
    }
};

QTEST_MAIN(TstToolkit)
#include "tst_toolkit.moc"

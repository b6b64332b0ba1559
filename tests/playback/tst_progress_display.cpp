/*
 * Checks what the form shows as time goes on: the turning title, the progress bar with the elapsed
 * time, the formatting of minutes and seconds, and the status line. Two ticks are kept apart:
 * displayTick() runs Timer2's handler, which turns the title and moves the bar, while
 * fixture.tick() writes the status line. Both are called by hand, so each expected text belongs to
 * an exact number of ticks.
 */
#include "ui/main_window/unit1.h"
#include "platform/toolkit/tlabel.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/tstatusbar.h"
#include "platform/toolkit/ttimer.h"
#include "platform/toolkit/ttrackbar.h"
#include "playback/time_format.h"
#include "status/date_time_line.h"
#include "tests/support/form_fixture.h"

#include <QTest>

class TstProgressDisplay : public QObject {
    Q_OBJECT

    static void displayTick(FormFixture& fixture)
    {
        // Calls the handler directly, so it runs even while Timer2 is disabled; the stopped bar is
        // tested that way.
        Application->HandleEvent([&] { fixture.form().Timer2Timer(fixture.form().Timer2); });
    }

private slots:
    void formatMinSec_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "00:00";
        QTest::newRow("999") << 999 << "00:00";
        QTest::newRow("1000") << 1000 << "00:01";
        QTest::newRow("59999") << 59999 << "00:59";
        QTest::newRow("60000") << 60000 << "01:00";
        QTest::newRow("61500") << 61500 << "01:01";
        QTest::newRow("3600000") << 3600000 << "60:00";
        QTest::newRow("6000000") << 6000000 << "100:00";
        QTest::newRow("-500") << -500 << "00:00";
        // Division rounds toward zero: -5000 ms is -5 s, giving 0 minutes and -5 seconds, while
        // -500 ms gives plain zeros. -61000 ms is -61 s, so both parts are -1.
        QTest::newRow("-5000") << -5000 << "00:-5";
        QTest::newRow("-61000") << -61000 << "-1:-1";
    }
    void formatMinSec()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(FormatMinSec(ms), text);
    }

    // The title turns left by one whole character each tick; the label and
    // the application title show it without the character that just moved.
    void titleTurns_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("shown");
        // The first tick turns the title into "bc-a" and shows it without the final "a". After
        // four ticks it is "abc-" again, so the fifth shows what the first did.
        QTest::newRow("abc-") << "abc-" << QStringList{"bc-", "c-a", "-ab", "abc", "bc-"};
        QTest::newRow("one character") << "a" << QStringList{"", ""};
        QTest::newRow("empty") << "" << QStringList{"", ""};
        QTest::newRow("Turkish letters") << "Şarkı-" << QStringList{"arkı-", "rkı-Ş", "kı-Şa"};
        // The note takes two 16-bit units and the dotted letter below two code points; each must
        // move as one, or a broken character would be shown.
        QTest::newRow("a character outside 16 bits") << "🎵ab" << QStringList{"ab", "b🎵", "🎵a"};
        QTest::newRow("a letter with a combining mark") << "i\u0307x" << QStringList{"x", "i\u0307"};
    }
    void titleTurns()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, shown);
        FormFixture fixture;
        TitleText = title;
        for (const QString& expected : shown) {
            displayTick(fixture);
            QCOMPARE(fixture.form().Label2->Caption(), expected);
            QCOMPARE(Application->Title(), expected);
            QCOMPARE(fixture.form().windowIconText(), expected);
        }
        QCOMPARE(fixture.form().windowTitle(), QString("Ezgilik"));
        if (title == "abc-")
            QCOMPARE(TitleText, QString("bc-a"));  // five ticks: once round and one more
    }

    void ampersandUnderlinesInTheLabelOnly()
    {
        FormFixture fixture;
        TitleText = "xR&B-";
        // The turn moves the x to the end, where it is left out, so "R&B-" is shown whole. The
        // label takes "&" as a mark to underline the next letter; the application title keeps it
        // as text.
        displayTick(fixture);
        QCOMPARE(Application->Title(), QString("R&B-"));
        QVERIFY(fixture.form().Label2->text().contains("R<u>B</u>-"));
    }

    // While playing, each tick sets the bar's Max before its position and
    // shows the elapsed time; stopped, the bar and the time stand.
    void progress()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries({"/m/short.wav", "/m/long.wav", "/m/tiny.wav"});
        fixture.media().lengths["/m/short.wav"] = 4500;
        fixture.media().lengths["/m/long.wav"] = 120000;
        fixture.media().lengths["/m/tiny.wav"] = 800;
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        QVERIFY(form.Timer2->Enabled());
        fixture.media().position = 4500;
        // The position equals the length, but only the display tick runs, so no advance to the
        // next entry interferes. 4500 ms counts as 4 whole seconds.
        displayTick(fixture);
        QCOMPARE(form.TrackBar4->Max(), 4);
        QCOMPARE(form.TrackBar4->Position(), 4);
        QCOMPARE(form.Label3->Caption(), QString("00:04"));

        form.ListBox1->SetItemIndex(1);
        fixture.click(form.SpeedButton1);
        fixture.media().position = 61500;
        // Max is still 4 from the short track, so a position set before the new Max would be held
        // down to 4 instead of 61.
        displayTick(fixture);
        QCOMPARE(form.TrackBar4->Max(), 120);
        QCOMPARE(form.TrackBar4->Position(), 61);
        QCOMPARE(form.Label3->Caption(), QString("01:01"));

        fixture.click(form.SpeedButton2);  // stop
        form.TrackBar4->SetPosition(100);  // the user drags the thumb
        displayTick(fixture);
        QCOMPARE(form.TrackBar4->Position(), 100);
        QCOMPARE(form.Label3->Caption(), QString("01:01"));

        form.ListBox1->SetItemIndex(2);
        fixture.click(form.SpeedButton1);
        fixture.media().position = 500;
        displayTick(fixture);
        // 800 ms is less than a whole second, so Max becomes 0 and the bar has no range; the tick
        // must cope without an error.
        QCOMPARE(form.TrackBar4->Max(), 0);
        QCOMPARE(form.TrackBar4->Position(), 0);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // A failed play attempt leaves no tick reporting errors.
    void failedPlayLeavesTheDisplayQuiet()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries({"/m/a.wav", "/m/bad.wav"});
        fixture.media().failures["/m/bad.wav"] = "bozuk";
        // A track plays first, so the failing attempt meets a display that is already running. The
        // ticks after it must add no second box.
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        form.ListBox1->SetItemIndex(1);
        fixture.click(form.SpeedButton1);
        for (int i = 0; i < 3; ++i) {
            displayTick(fixture);
            fixture.tick();
        }
        QCOMPARE(fixture.boxes().errors(), QStringList{"bozuk."});
    }

    void tickWritesTheStatusLine()
    {
        FormFixture fixture;
        fixture.tick();
        const QString line = fixture.form().StatusBar1->SimpleText();
        QVERIFY2(line.contains(QString::number(QDate::currentDate().year())), qPrintable(line));
        // month() counts from 1 and MonthNames from 0, hence the - 1.
        QVERIFY(line.contains(MonthNames[QDate::currentDate().month() - 1]));
    }
};

QTEST_MAIN(TstProgressDisplay)
#include "tst_progress_display.moc"

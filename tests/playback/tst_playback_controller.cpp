/*
 * Drives the main window's buttons, list and ticks against a scripted media layer, then checks
 * which files open, what plays, and what the title, buttons and error boxes show. A test builds
 * its own FormFixture, fills the list, then selects, clicks and ticks; a track ends when the test
 * sets the media position to its length and calls tick(). Results are read from the media log,
 * from the form's widgets, and from SelIndex, TitleText and PlayState, which are reached by bare
 * name rather than through the form. Tables of cases come from the _data slots, and QFETCH must
 * repeat the name and type of each column.
 */
#include "ui/main_window/unit1.h"
#include "platform/toolkit/announcer.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "tests/support/form_fixture.h"

#include <QApplication>
#include <QTest>

namespace {

// The position of a file here is also its row in ListBox1 once addEntries(kThree) has run, so the
// tests use one number for both.
const QStringList kThree{"/m/a.mp3", "/m/b.wav", "/m/c.mid"};

// The files of the log's lines that begin with `what` ("open", "ahead",
// "close").
QStringList logged(const ScriptedMediaState& media, const QString& what)
{
    // A log line is a word, a space and a file, or a word alone such as "play". The space is part
    // of the match, so lines without a file are passed over; for "open /m/a.mp3", mid(5) leaves
    // "/m/a.mp3".
    QStringList files;
    for (const QString& line : media.log)
        if (line.startsWith(what + ' '))
            files << line.mid(what.size() + 1);
    return files;
}

QStringList opened(const ScriptedMediaState& media)
{
    return logged(media, "open");
}

// The names a widget has each time it is shown.
class ShownNames : public QObject {
public:
    // Holds one name for each Show event, in order. A name changed while the widget stays visible
    // adds nothing here.
    QStringList names;

protected:
    // The cast is unchecked, so this filter may be installed on widgets only.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            names << static_cast<QWidget*>(watched)->accessibleName();
        // False lets the event go on to the widget, so watching does not change what is shown.
        return false;
    }
};

}  // namespace

class TstPlaybackController : public QObject {
    Q_OBJECT

private slots:
    // Previous and Next step SelIndex and play the entry they reach; at the
    // ends of the list they do nothing.
    void previousAndNext_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("selIndexAfter");
        QTest::addColumn<QStringList>("played");
        QTest::newRow("next on the last") << 2 << true << 2 << QStringList{};
        QTest::newRow("previous on the first") << 0 << false << 0 << QStringList{};
        // With no selection the row is -1, and one step forward gives 0, so Next plays the first
        // entry. Previous has nowhere to go from -1 and leaves it as it is.
        QTest::newRow("next with no selection") << -1 << true << 0 << QStringList{kThree[0]};
        QTest::newRow("previous with no selection") << -1 << false << -1 << QStringList{};
        QTest::newRow("next in the middle") << 1 << true << 2 << QStringList{kThree[2]};
        QTest::newRow("previous in the middle") << 1 << false << 0 << QStringList{kThree[0]};
    }
    void previousAndNext()
    {
        QFETCH(int, selected);
        QFETCH(bool, next);
        QFETCH(int, selIndexAfter);
        QFETCH(QStringList, played);

        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        form.ListBox1->SetItemIndex(selected);
        // Setting the row in the list is not a click on it, so a tick runs before the button to
        // let SelIndex follow the selection that Next and Previous step from.
        fixture.tick();
        fixture.click(next ? form.SpeedButton8 : form.SpeedButton5);

        QCOMPARE(SelIndex, selIndexAfter);
        QCOMPARE(opened(fixture.media()), played);
        // When nothing is played the list must keep the row the test selected; otherwise it must
        // show the row SelIndex reached.
        QCOMPARE(form.ListBox1->ItemIndex(), played.isEmpty() ? selected : selIndexAfter);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    void twoNextsWithinOneTickStepTwice()
    {
        FormFixture fixture;
        fixture.addEntries(kThree);
        fixture.form().ListBox1->SetItemIndex(0);
        fixture.tick();
        fixture.click(fixture.form().SpeedButton8);
        fixture.click(fixture.form().SpeedButton8);
        // The first click has to move SelIndex itself, from 0 to 1, so that the second goes on to
        // 2. If the step waited for the tick, both clicks would start from 0 and b.wav would open
        // twice.
        QCOMPARE(opened(fixture.media()), (QStringList{kThree[1], kThree[2]}));
        QCOMPARE(fixture.media().openFile, kThree[2]);
    }

    // When the position reaches the length the tick starts the next entry,
    // wrapping from the last to the first.
    void endOfTrackAdvance_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("playing");
        QTest::addColumn<int>("selectedMeanwhile");
        QTest::addColumn<int>("nextPlayed");
        QTest::newRow("middle to next") << kThree << 1 << 1 << 2;
        QTest::newRow("last wraps to first") << kThree << 2 << 2 << 0;
        QTest::newRow("one entry repeats") << QStringList{"/m/only.wav"} << 0 << 0 << 0;
        // The advance counts from the row selected when the track ends, not from the entry that
        // was playing: entry 0 plays, row 1 is selected, so entry 2 follows. With row -1 the same
        // step gives 0.
        QTest::newRow("selection moved by mouse") << kThree << 0 << 1 << 2;
        QTest::newRow("nothing selected starts the first") << kThree << 1 << -1 << 0;
    }
    void endOfTrackAdvance()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, playing);
        QFETCH(int, selectedMeanwhile);
        QFETCH(int, nextPlayed);

        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(entries);
        fixture.media().lengths[entries[playing]] = 4500;
        form.ListBox1->SetItemIndex(playing);
        fixture.click(form.SpeedButton1);
        QCOMPARE(fixture.media().openFile, entries[playing]);
        form.ListBox1->SetItemIndex(selectedMeanwhile);

        // One short of the length must not advance; the tick at exactly 4500 must. The pair pins
        // the limit to "position has reached length".
        fixture.media().position = 4499;
        fixture.tick();
        QCOMPARE(fixture.media().openFile, entries[playing]);  // not ended yet
        fixture.media().position = 4500;
        fixture.tick();

        QCOMPARE(fixture.media().openFile, entries[nextPlayed]);
        QCOMPARE(form.ListBox1->ItemIndex(), nextPlayed);
        QCOMPARE(TitleText, entries[nextPlayed] + "-");
        QCOMPARE(PlayState, Playing);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    void zeroLengthTrackEndsAtFirstTick()
    {
        FormFixture fixture;
        fixture.addEntries(kThree);
        // Position 0 already reaches a length of 0, so the first tick moves on to the next entry
        // instead of treating the track as one of unknown length.
        fixture.media().lengths[kThree[0]] = 0;
        fixture.form().ListBox1->SetItemIndex(0);
        fixture.click(fixture.form().SpeedButton1);
        fixture.tick();
        QCOMPARE(fixture.media().openFile, kThree[1]);
    }

    void playWhilePlayingRestartsTheEntry()
    {
        FormFixture fixture;
        fixture.addEntries(kThree);
        fixture.form().ListBox1->SetItemIndex(1);
        fixture.click(fixture.form().SpeedButton1);
        fixture.media().position = 700;
        fixture.click(fixture.form().SpeedButton1);
        // The old device is closed before the same file is opened again. A resume would show no
        // second "open", and the position would still be 700.
        QCOMPARE(fixture.media().log,
                 (QStringList{"open /m/b.wav", "play", "close /m/b.wav", "open /m/b.wav", "play"}));
        QCOMPARE(fixture.media().position, 0);
        QVERIFY(fixture.form().Timer2->Enabled());
    }

    void doubleClickPlaysTheEntryItSelects()
    {
        FormFixture fixture;
        fixture.addEntries(kThree);
        fixture.form().show();
        fixture.tick();  // SelIndex -1
        // No tick runs between the double click and the checks, so the play has to take the row
        // just selected and not the -1 that the last tick left in SelIndex.
        fixture.doubleClickEntry(2);
        QCOMPARE(fixture.media().openFile, kThree[2]);
        QCOMPARE(PlayState, Playing);
    }

    void pauseTwiceResumesAndStopThenPauseFails()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        fixture.click(form.SpeedButton3);
        fixture.click(form.SpeedButton3);
        QCOMPARE(PlayState, Playing);
        fixture.click(form.SpeedButton2);
        QCOMPARE(PlayState, Stopped);
        fixture.click(form.SpeedButton3);
        // Stop shows in the log as a "close". The third Pause finds no open device, so it adds no
        // line and gives the error box instead.
        QCOMPARE(fixture.media().log,
                 (QStringList{"open /m/a.mp3", "play", "pause", "resume", "close /m/a.mp3"}));
        QCOMPARE(fixture.boxes().errors(), QStringList{"No MCI device open."});
        // The comparison above leaves the test if no error was shown, so last() is not called on
        // an empty list of messages.
        QCOMPARE(fixture.boxes().messages.last().caption, QString("Ezgilik"));
    }

    // What starts is told to a screen reader by its title, with its artist
    // where there is one, whatever starts it; Pause and Stop in a word; the
    // focus stays where it was.
    void whatPlaysIsTold()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        fixture.media().titles[kThree[0]] = "Uzun İnce Bir Yol";
        fixture.media().artists[kThree[0]] = "Âşık Veysel";
        fixture.media().titles[kThree[1]] = "Sarı Gelin";
        // Gives the second track an end at 1500, which the test reaches below to show that an
        // advance is told just as a click is.
        fixture.media().lengths[kThree[1]] = 1500;
        form.show();
        form.ListBox1->setFocus();
        auto* announcer = form.findChild<Announcer*>();
        // Stops the test before the null pointer could be used, if the form has no Announcer among
        // its children.
        QVERIFY(announcer);
        ShownNames told;
        announcer->installEventFilter(&told);
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        fixture.click(form.SpeedButton3);
        fixture.click(form.SpeedButton3);
        fixture.tick();
        fixture.click(form.SpeedButton8);  // Next
        fixture.media().position = 1500;
        fixture.tick();  // the end: the advance
        fixture.click(form.SpeedButton2);
        // In order: play, pause, resume, Next, the advance, Stop. The second track has no artist,
        // so its title stands alone; the third has no title set, so "/m/c.mid" is told as "c".
        QCOMPARE(told.names, (QStringList{"Uzun İnce Bir Yol, Âşık Veysel", "Duraklatıldı", "Sürdürüldü", "Sarı Gelin",
                                    "c", "Durduruldu"}));
        QCOMPARE(QApplication::focusWidget(), form.ListBox1);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // A failed play attempt is reported once; the ticks after it stay quiet.
    void failedPlayReportedOnce_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("no selection") << -1 << QString() << "List index out of bounds (-1)";
        QTest::newRow("file cannot be opened") << 1 << "Dosya bulunamadı" << "Dosya bulunamadı.";
        // This failure carries no text of its own, so the box shows a general message. In the row
        // before, the device's text is shown with a full stop added.
        QTest::newRow("device layer without text") << 1 << "" << "Unknown error code.";
    }
    void failedPlayReportedOnce()
    {
        QFETCH(int, selected);
        QFETCH(QString, failure);
        QFETCH(QString, error);

        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        // A null string means that the row sets no failure. Testing isEmpty instead would also
        // skip the row whose failure has no text.
        if (!failure.isNull())
            fixture.media().failures[kThree[1]] = failure;
        form.ListBox1->SetItemIndex(selected);
        fixture.tick();
        fixture.click(form.SpeedButton1);
        // Several ticks, because one alone would not show an error that is reported again each
        // time or a player that tries the entry again.
        for (int i = 0; i < 4; ++i)
            fixture.tick();

        QCOMPARE(fixture.boxes().errors(), QStringList{error});
        QVERIFY(!form.MediaPlayer1->DeviceOpen());
        QVERIFY(!form.Timer2->Enabled());
        // The row without a selection has no entry to compare with, and -1 would be outside
        // kThree.
        if (selected >= 0)
            QCOMPARE(TitleText, kThree[selected]);  // without the "-"
    }

    void playWithNoSelectionLeavesTheTrackPlaying()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        form.ListBox1->SetItemIndex(-1);
        fixture.click(form.SpeedButton1);
        fixture.tick();
        QCOMPARE(fixture.boxes().errors(), QStringList{"List index out of bounds (-1)"});
        // The missing selection must be found before the current device is touched; closing first
        // would leave nothing playing after the error.
        QCOMPARE(fixture.media().openFile, kThree[0]);
        QCOMPARE(PlayState, Playing);
        QCOMPARE(TitleText, kThree[0] + "-");
    }

    // All entries removed during playback: the advance fails once, then the
    // player stands still.
    void emptiedListAtTrackEndReportedOnce()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        form.ListBox1->Items().Clear();
        fixture.media().position = 1000;
        for (int i = 0; i < 4; ++i)
            fixture.tick();
        // With entries in the list, an advance from -1 starts row 0; with none there is no row 0,
        // so it fails. The player must then be closed, or the three ticks that follow would meet
        // the same track end and add more boxes.
        QCOMPARE(fixture.boxes().errors(), QStringList{"List index out of bounds (-1)"});
        QCOMPARE(PlayState, Stopped);
        QVERIFY(!form.MediaPlayer1->DeviceOpen());
    }

    void transportButtonsFollowTheList()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        const QList<TSpeedButton*> transport{form.SpeedButton1, form.SpeedButton2, form.SpeedButton3,
                                             form.SpeedButton5, form.SpeedButton8};
        fixture.tick();
        for (TSpeedButton* button : transport)
            QVERIFY(!button->isEnabled());
        fixture.addEntries({"/m/a.mp3"});
        fixture.tick();
        for (TSpeedButton* button : transport)
            QVERIFY(button->isEnabled());
        // No track is open here, so Stop and Pause go with the rest.
        // aSoundingTrackCanAlwaysBeStopped covers the case where they stay enabled.
        form.ListBox1->Items().Clear();
        QVERIFY(form.SpeedButton1->isEnabled());  // only the next tick disables them
        fixture.tick();
        for (TSpeedButton* button : transport)
            QVERIFY(!button->isEnabled());
    }

    // Near the end of a track the entry the advance will start is opened
    // ahead; the tick's advance takes it as it sounds, with its designed
    // steps, and any command before drops it. Commands: select N, stop,
    // next, pause, end (the track reaches its end, a tick runs), tick.
    void theTrackAheadIsTakenOnlyByTheAdvance_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QStringList>("opens");   // after the first entry's
        QTest::addColumn<QString>("playing");     // the file the player plays at the end ("" none)
        QTest::addColumn<QStringList>("errors");
        // No "open" is expected although b.wav plays: opening ahead is logged as "ahead", and the
        // advance uses that device without opening the file again.
        QTest::newRow("the advance takes it") << "end" << QStringList{} << kThree[1] << QStringList{};
        // The advance now counts from row 2 and wraps to row 0, so a.mp3 is opened afresh and the
        // b.wav held ahead is of no use.
        QTest::newRow("the selection moved") << "select 2 end" << QStringList{kThree[0]} << kThree[0] << QStringList{};
        QTest::newRow("next first") << "next" << QStringList{kThree[1]} << kThree[1] << QStringList{};
        QTest::newRow("stop first") << "stop end" << QStringList{} << "" << QStringList{};
        QTest::newRow("pause first, then the end") << "pause end" << QStringList{} << kThree[1] << QStringList{};
        // The failure met while looking ahead stays silent at first. Over the two ticks its box
        // shows once, b.wav is not logged as opened, and c.mid is what plays.
        QTest::newRow("a broken next entry: its box at the tick, once")
            << "fail end tick" << QStringList{kThree[2]} << kThree[2] << QStringList{"bozuk."};
    }
    void theTrackAheadIsTakenOnlyByTheAdvance()
    {
        QFETCH(QString, commands);
        QFETCH(QStringList, opens);
        QFETCH(QString, playing);
        QFETCH(QStringList, errors);

        FormFixture fixture;
        TForm1& form = fixture.form();
        PlaybackController& playback = form.MediaPlayer1->Controller();
        fixture.addEntries(kThree);
        if (commands.startsWith("fail"))
            fixture.media().failures[kThree[1]] = "bozuk";
        form.ListBox1->SetItemIndex(0);
        fixture.tick();
        fixture.click(form.SpeedButton1);
        playback.setLooksAhead(true);
        QTRY_COMPARE(logged(fixture.media(), "ahead"), QStringList{kThree[1]});
        // The log shows that the device layer was asked; this shows that the core holds the
        // result. It is expected in the failing row too, so a failed look ahead is kept as well.
        QTRY_COMPARE(playback.core().ahead(), kThree[1]);
        // Turned off so that the commands below are not followed by another file opened ahead,
        // which would disturb the logs compared at the end.
        playback.setLooksAhead(false);
        // Opened ahead, it is not yet what the window plays.
        QCOMPARE(form.MediaPlayer1->FileName(), kThree[0]);
        QCOMPARE(fixture.media().openFile, kThree[0]);

        const QStringList words = commands.split(' ');
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString& word = words[i];
            if (word == "select") {
                // The number after "select" is used up here by ++i, so the loop goes on with the
                // word after it.
                form.ListBox1->SetItemIndex(words[++i].toInt());
            } else if (word == "stop") {
                fixture.click(form.SpeedButton2);
            } else if (word == "next") {
                fixture.click(form.SpeedButton8);
            } else if (word == "pause") {
                fixture.click(form.SpeedButton3);
            } else if (word == "end") {
                fixture.media().position = 1000;
                fixture.tick();
            } else if (word == "tick") {
                fixture.tick();
            }
            // Stop and Next must drop the track ahead at once, not at a later tick. Pause is not
            // checked, since its row expects the advance to take that track after all.
            if (word == "stop" || word == "next")
                QVERIFY(playback.core().ahead().isEmpty());
        }
        // mid(1) leaves out the open of a.mp3 made by the first click, which every row shares.
        QCOMPARE(opened(fixture.media()).mid(1), opens);
        QCOMPARE(form.MediaPlayer1->DeviceOpen() ? playback.core().track() : QString(), playing);
        QCOMPARE(fixture.boxes().errors(), errors);
        // The track ahead that was not taken is closed; the one taken
        // plays on, from the designed steps.
        const bool taken = opens.isEmpty() && !playing.isEmpty();
        // In "stop end" nothing plays, so b.wav counts as not taken and its close must be logged.
        // In the failing row no device came of it, so there is nothing to close.
        QCOMPARE(logged(fixture.media(), "close").contains(kThree[1]), !taken && !commands.startsWith("fail"));
        if (!playing.isEmpty()) {
            QCOMPARE(PlayState, Playing);
            // The title turns once a second: it is the entry's, with "-".
            QCOMPARE(TitleText.size(), playing.size() + 1);
            // A turned text is always found inside its own doubling: "b.wav-" turned by two is
            // "wav-b.", and "wav-b.wav-b." contains "b.wav-". With the length checked above, this
            // accepts any turn of the right title and nothing else.
            QVERIFY2((TitleText + TitleText).contains(playing + "-"), qPrintable(TitleText));
            QCOMPARE(form.MediaPlayer1->FileName(), playing);
            QVERIFY(form.Timer2->Enabled());
        }
    }

    // A track that sounds after the list was cleared can still be paused,
    // resumed and stopped; then Durdur and Bekle follow the list again.
    void aSoundingTrackCanAlwaysBeStopped()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries(kThree);
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        form.ListBox1->Items().Clear();
        // The tick sees an empty list with a device still open: Play and Next are disabled, while
        // Pause and Stop must stay usable, or the sound could not be ended.
        fixture.tick();
        QVERIFY(!form.SpeedButton1->isEnabled());
        QVERIFY(!form.SpeedButton8->isEnabled());
        QVERIFY(form.SpeedButton3->isEnabled());
        fixture.click(form.SpeedButton3);
        fixture.tick();
        QVERIFY(form.SpeedButton2->isEnabled());  // paused: still sounding
        fixture.click(form.SpeedButton2);
        QCOMPARE(PlayState, Stopped);
        QVERIFY(!form.MediaPlayer1->DeviceOpen());
        // Stop closes the device, but the buttons change at the tick, so it has to run before they
        // are checked.
        fixture.tick();
        QVERIFY(!form.SpeedButton2->isEnabled());
        QVERIFY(!form.SpeedButton3->isEnabled());
        // The position is never moved to the track's end here, so no advance runs into the empty
        // list and no box is due.
        QVERIFY(fixture.boxes().errors().isEmpty());
    }
};

// Makes the application object and runs the private slots, each once per row of its table. The moc
// file is included below because the class with Q_OBJECT is declared in a source file, not in a
// header.
QTEST_MAIN(TstPlaybackController)
#include "tst_playback_controller.moc"

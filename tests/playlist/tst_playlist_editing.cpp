/*
 * Drives the main window's add, remove and clear buttons through FormFixture, which queues the
 * answers of file dialogs and records the message boxes. The form works partly from values it
 * sampled at its last tick, such as ItemCount and SelIndex, and not from the list as it stands.
 * The tests therefore place each tick with care: a tick before a click makes the sampled values
 * current, and leaving one out shows what the form does with old ones. A dialog without a queued
 * answer counts as cancelled.
 */
#include "ui/main_window/unit1.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playback/tmediaplayer.h"
#include "tests/support/form_fixture.h"

#include <QTest>

class TstPlaylistEditing : public QObject {
    Q_OBJECT

private slots:
    // Add appends what the dialog returns and then selects the entry at the
    // sampled ItemCount, confirmed or not.
    void add_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("answers");  // empty string: cancel
        QTest::addColumn<bool>("tickBetween");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selected");
        QTest::newRow("first add to an empty list") << QStringList{} << QStringList{"/m/a.mp3"} << true
                                                    << QStringList{"/m/a.mp3"} << 0;
        QTest::newRow("same file twice") << QStringList{} << QStringList{"/m/a.mp3", "/m/a.mp3"} << true
                                         << QStringList{"/m/a.mp3", "/m/a.mp3"} << 1;
        // The tick before the clicks samples a count of 1, so the first add selects index 1,
        // /m/a.mp3. With no tick in between the second add still uses 1, although /m/b.mp3 stands
        // at 2.
        QTest::newRow("two adds within one tick")
            << QStringList{"/m/x.wav"} << QStringList{"/m/a.mp3", "/m/b.mp3"} << false
            << QStringList{"/m/x.wav", "/m/a.mp3", "/m/b.mp3"} << 1;
        // The count is 1 and nothing is added, so the form asks for index 1 in a list whose last
        // index is 0. The list box answers with -1, no selection.
        QTest::newRow("cancel selects one past the end")
            << QStringList{"/m/x.wav"} << QStringList{""} << true << QStringList{"/m/x.wav"} << -1;
        QTest::newRow("typed .mid name") << QStringList{} << QStringList{"/m/song.mid"} << true
                                         << QStringList{"/m/song.mid"} << 0;
    }
    void add()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, answers);
        QFETCH(bool, tickBetween);
        QFETCH(QStringList, after);
        QFETCH(int, selected);

        FormFixture fixture;
        fixture.addEntries(before);
        // Has the form sample ItemCount with the starting entries in place, before the first
        // click.
        fixture.tick();
        for (const QString& answer : answers) {
            fixture.boxes().queueFileAnswer(answer);
            fixture.click(fixture.form().SpeedButton4);
            if (tickBetween)
                fixture.tick();
        }
        QCOMPARE(fixture.entries(), after);
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), selected);
        // The designed entry first; then every type played.
        const QStringList filter = fixture.boxes().fileDialogs.first().filter.split(u'|');
        QCOMPARE(filter.mid(0, 3), (QStringList{"Tüm Müzik Parçaları", "*.mp3;*.wav;*.rmi;*.midi", "Çalınabilen Tüm Türler"}));
        for (const char* type : {"*.mid", "*.m4a", "*.flac", "*.ogg", "*.opus", "*.wma", "*.wv"})
            QVERIFY2(filter[3].split(u';').contains(type), type);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    void addDialogOffersTheNameLastChosen()
    {
        FormFixture fixture;
        fixture.boxes().queueFileAnswer(QString("/m/a.mp3"));
        fixture.click(fixture.form().SpeedButton4);
        // Nothing is queued for this click, yet its dialog is still recorded, and that record
        // shows the name offered.
        fixture.click(fixture.form().SpeedButton4);  // cancelled
        QCOMPARE(fixture.boxes().fileDialogs[0].initialFileName, QString());
        QCOMPARE(fixture.boxes().fileDialogs[1].initialFileName, QString("/m/a.mp3"));
    }

    // Remove deletes the selected entry, then selects SelIndex - 1.
    void remove_data()
    {
        QTest::addColumn<int>("sampled");
        QTest::addColumn<int>("selectedNow");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("middle entry") << 1 << 1 << QStringList{"a", "c"} << 0;
        QTest::newRow("entry 0 leaves nothing selected") << 0 << 0 << QStringList{"b", "c"} << -1;
        QTest::newRow("nothing selected") << -1 << -1 << QStringList{"a", "b", "c"} << -1;
        // SelIndex was sampled as 2 while entry 0 is selected now. The deletion follows the
        // present selection and takes a, but the new selection is 2 - 1 = 1, which is c.
        QTest::newRow("stale SelIndex") << 2 << 0 << QStringList{"b", "c"} << 1;
    }
    void remove()
    {
        QFETCH(int, sampled);
        QFETCH(int, selectedNow);
        QFETCH(QStringList, after);
        QFETCH(int, selectedAfter);

        FormFixture fixture;
        fixture.addEntries({"a", "b", "c"});
        fixture.form().ListBox1->SetItemIndex(sampled);
        fixture.tick();
        // No tick follows this change, so SelIndex keeps the value from sampled; that is what sets
        // the stale row apart.
        fixture.form().ListBox1->SetItemIndex(selectedNow);
        fixture.click(fixture.form().SpeedButton6);
        QCOMPARE(fixture.entries(), after);
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), selectedAfter);
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    void removingTheOnlyEntryDisablesTransportAtNextTick()
    {
        FormFixture fixture;
        fixture.addEntries({"a"});
        fixture.form().ListBox1->SetItemIndex(0);
        fixture.tick();
        fixture.click(fixture.form().SpeedButton6);
        QVERIFY(fixture.entries().isEmpty());
        QCOMPARE(fixture.form().ListBox1->ItemIndex(), -1);
        // Removing the entry does not touch the button. It stays enabled until the tick that finds
        // the list empty.
        QVERIFY(fixture.form().SpeedButton1->isEnabled());
        fixture.tick();
        QVERIFY(!fixture.form().SpeedButton1->isEnabled());
    }

    void clearShowsTheStartupMessageAndKeepsPlaying()
    {
        FormFixture fixture;
        TForm1& form = fixture.form();
        fixture.addEntries({"a", "b"});
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        // Drops whatever was shown up to here, so that the count of 2 below covers the two clears
        // alone.
        fixture.boxes().messages.clear();
        fixture.click(form.SpeedButton7);
        fixture.click(form.SpeedButton7);  // an empty list still shows it
        QVERIFY(fixture.entries().isEmpty());
        QCOMPARE(fixture.boxes().messages.size(), 2);
        for (const MessageBoxRequest& message : fixture.boxes().messages) {
            QCOMPARE(message.text, StartupMessage);
            QCOMPARE(message.icon, MessageBoxRequest::Icon::None);
        }
        // Clearing empties the list only: the track opened from it stays open and PlayState does
        // not change, even though its entry is gone.
        QCOMPARE(fixture.media().openFile, QString("a"));
        QCOMPARE(PlayState, Playing);
    }
};

QTEST_MAIN(TstPlaylistEditing)
#include "tst_playlist_editing.moc"

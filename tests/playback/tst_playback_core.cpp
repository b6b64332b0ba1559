// Commands while a track opens slowly: the real window on media devices
// whose opens wait until the test lets them through.

#include "platform/audio/media_device.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playback/playback_core.h"
#include "playback/tmediaplayer.h"
#include "tests/support/form_fixture.h"
#include "ui/main_window/unit1.h"

#include <QSet>
#include <QTest>
#include <condition_variable>
#include <mutex>

namespace {

// What the opening threads and the test share.
struct Latch {
    std::mutex mutex;
    std::condition_variable released;
    QSet<QString> held;      // opens of these files wait
    QSet<QString> failing;   // opens of these files fail, once let through
    int live = 0;            // devices open, as streams on a server
    int opens = 0;

    void release(const QString& file)
    {
        std::lock_guard lock(mutex);
        held.remove(file);
        released.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard lock(mutex);
        held.clear();
        released.notify_all();
    }
    int liveDevices()
    {
        std::lock_guard lock(mutex);
        return live;
    }
};

class LatchedDevice : public audio::MediaDevice {
public:
    explicit LatchedDevice(std::shared_ptr<Latch> latch) : latch_(std::move(latch))
    {
        std::lock_guard lock(latch_->mutex);
        ++latch_->live;
    }
    ~LatchedDevice() override
    {
        std::lock_guard lock(latch_->mutex);
        --latch_->live;
    }
    void play() override { mode_ = Mode::Playing; }
    void pause() override { mode_ = Mode::Paused; }
    void resume() override { mode_ = Mode::Playing; }
    Mode mode() const override { return mode_; }
    std::chrono::milliseconds length() const override { return std::chrono::milliseconds(60000); }
    std::chrono::milliseconds position() const override { return std::chrono::milliseconds(0); }
    audio::TrackTags tags() const override { return {}; }

private:
    std::shared_ptr<Latch> latch_;
    Mode mode_ = Mode::Stopped;
};

class LatchedDevices : public audio::MediaDeviceFactory {
public:
    explicit LatchedDevices(std::shared_ptr<Latch> latch) : latch_(std::move(latch)) {}
    std::unique_ptr<audio::MediaDevice> open(const QString& path) override
    {
        {
            std::unique_lock lock(latch_->mutex);
            ++latch_->opens;
            latch_->released.wait(lock, [&] { return !latch_->held.contains(path); });
            if (latch_->failing.contains(path))
                throw audio::DeviceError("\"" + path + "\" bozuk");
        }
        return std::make_unique<LatchedDevice>(latch_);
    }

private:
    std::shared_ptr<Latch> latch_;
};

const QStringList kEntries{"/y/a.mp3", "/y/b.mp3", "/y/c.mp3"};

}  // namespace

class TstPlaybackCore : public QObject {
    Q_OBJECT

private slots:
    // Each sequence runs while every open is held; then the opens are let
    // through. Commands: play, stop, pause, next, prev, select N, release N
    // (entry N's open ends), fail N (entry N's open will fail). The end
    // state: the file open ("" for none), whether it is paused, PlayState,
    // and the error boxes shown.
    void commandsWhileOpening_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("boxes");
        QTest::newRow("play") << "play" << kEntries[0] << false << true << 0;
        QTest::newRow("next, then next and pause") << "play next next pause" << kEntries[2] << true << true << 0;
        QTest::newRow("stop cancels") << "play stop" << "" << false << false << 0;
        QTest::newRow("the latest play wins") << "play select 2 play" << kEntries[2] << false << true << 0;
        QTest::newRow("eight commands") << "next play pause stop next prev play next" << kEntries[2] << false << true
                                        << 0;
        QTest::newRow("pause twice") << "play pause pause" << kEntries[0] << false << true << 0;
        QTest::newRow("the newer ends first") << "play next release 1 release 0" << kEntries[1] << false << true << 0;
        QTest::newRow("a replaced failure says nothing") << "fail 0 play next" << kEntries[1] << false << true << 0;
        QTest::newRow("a failure: one box, stopped") << "fail 0 play" << "" << false << false << 1;
        QTest::newRow("stop after it opened") << "play release 0 stop" << "" << false << false << 0;
        QTest::newRow("pause after it opened") << "play release 0 pause" << kEntries[0] << true << true << 0;
    }
    void commandsWhileOpening()
    {
        QFETCH(QString, commands);
        QFETCH(QString, open);
        QFETCH(bool, paused);
        QFETCH(bool, playing);
        QFETCH(int, boxes);

        auto latch = std::make_shared<Latch>();
        for (const QString& entry : kEntries)
            latch->held.insert(entry);
        {
            FormFixture fixture(std::make_unique<LatchedDevices>(latch));
            TForm1& form = fixture.form();
            TMediaPlayer& player = *form.MediaPlayer1;
            fixture.setWaitForOpens(false);
            fixture.addEntries(kEntries);
            form.ListBox1->SetItemIndex(0);
            fixture.tick();

            const QStringList words = commands.split(' ');
            for (qsizetype i = 0; i < words.size(); ++i) {
                const QString& word = words[i];
                if (word == "play")
                    fixture.click(form.SpeedButton1);
                else if (word == "stop")
                    fixture.click(form.SpeedButton2);
                else if (word == "pause")
                    fixture.click(form.SpeedButton3);
                else if (word == "next")
                    fixture.click(form.SpeedButton8);
                else if (word == "prev")
                    fixture.click(form.SpeedButton5);
                else if (word == "select")
                    form.ListBox1->SetItemIndex(words[++i].toInt());
                else if (word == "fail")
                    latch->failing.insert(kEntries[words[++i].toInt()]);
                else if (word == "release") {
                    const QString file = kEntries[words[++i].toInt()];
                    latch->release(file);
                    QTest::qWait(100);  // its result comes back
                }
                // No command holds the window, and none shows a box of its
                // own while a track opens.
                QVERIFY2(fixture.boxes().errors().isEmpty() || word == "release",
                         qPrintable(fixture.boxes().errors().join('|')));
            }
            latch->releaseAll();
            QTRY_VERIFY(!player.Opening());
            fixture.tick();
            fixture.tick();

            QCOMPARE(player.Core().track(), open);
            QCOMPARE(player.DeviceOpen(), !open.isEmpty());
            if (player.DeviceOpen())
                QCOMPARE(player.Mode(), paused ? TMediaPlayer::mpPaused : TMediaPlayer::mpPlaying);
            QCOMPARE(PlayState, playing ? Playing : Stopped);
            QCOMPARE(fixture.boxes().errors().size(), boxes);
            // At most one track is open: those replaced are closed.
            QTRY_COMPARE(latch->liveDevices(), open.isEmpty() ? 0 : 1);
        }
        QTRY_COMPARE(latch->liveDevices(), 0);
    }

    // The window goes while a track opens: it does not wait for the open,
    // and what the open gives is closed when it comes.
    void windowGoesWhileOpening()
    {
        auto latch = std::make_shared<Latch>();
        latch->held.insert(kEntries[0]);
        {
            FormFixture fixture(std::make_unique<LatchedDevices>(latch));
            fixture.setWaitForOpens(false);
            fixture.addEntries(kEntries);
            fixture.form().ListBox1->SetItemIndex(0);
            fixture.click(fixture.form().SpeedButton1);
            QVERIFY(fixture.form().MediaPlayer1->Opening());
        }
        latch->releaseAll();
        QTRY_COMPARE(latch->liveDevices(), 0);
    }

    // The core counts its requests and tells of each change of state.
    void generationsAndChanges()
    {
        auto latch = std::make_shared<Latch>();
        latch->held = {"/y/a.mp3", "/y/b.mp3"};
        PlaybackCore core(std::make_shared<LatchedDevices>(latch));
        QList<PlaybackCore::State> states;
        connect(&core, &PlaybackCore::changed, this, [&] { states << core.state(); });
        QList<quint64> ended;
        connect(&core, &PlaybackCore::openEnded, this, [&](quint64 generation, const PlaybackCore::Outcome& outcome) {
            QVERIFY(outcome.opened);
            ended << generation;
        });
        const quint64 first = core.open("/y/a.mp3");
        const quint64 second = core.open("/y/b.mp3");
        QCOMPARE(second, first + 1);
        latch->releaseAll();
        QTRY_COMPARE(ended, QList<quint64>{second});
        core.play();
        core.close();
        QCOMPARE(states, (QList<PlaybackCore::State>{PlaybackCore::State::Opening, PlaybackCore::State::Opening,
                                                     PlaybackCore::State::Stopped,
                                                     PlaybackCore::State::Playing, PlaybackCore::State::Stopped}));
    }
};

QTEST_MAIN(TstPlaybackCore)
#include "tst_playback_core.moc"

// The volume slider against the test's sound server: PulseAudio, or PipeWire
// with its PulseAudio service.

#include "platform/mixer/pulse_volume_devices.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/ttrackbar.h"
#include "tests/support/scripted_modal_host.h"
#include "tests/support/sound_servers.h"
#include "volume/tvolumecontrol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

enum class Change { NewDefault, LateSink, DefaultRemoved, Restart };

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The channel volumes in pactl's answer to get-sink-volume.
QList<int> channelVolumes(const QString& text)
{
    QList<int> values;
    for (const QRegularExpressionMatch& m : QRegularExpression(R"(:\s*(\d+) /)").globalMatch(text))
        values << m.captured(1).toInt();
    return values;
}

// The channel volumes of the test run's server's sink "out".
QList<int> sinkVolumes()
{
    return channelVolumes(pactl({"get-sink-volume", "out"}));
}

}  // namespace

Q_DECLARE_METATYPE(Change)

class TstPulseVolume : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        application_ = std::make_unique<TApplication>();
        application_->SetModalHost(std::make_unique<ScriptedModalHost>());
    }
    void cleanup() { application_.reset(); }

    // Every byte the component writes reads back as the same byte through
    // the server's volume scale.
    void channelScaleRoundTrips()
    {
        for (int byte = 0; byte <= 255; ++byte) {
            const auto channel = std::uint16_t(byte * 256);
            const std::uint16_t back = mixer::channelWordFromServer(mixer::serverVolumeFromChannelWord(channel));
            QCOMPARE(int(volumeByteFromWord(std::uint32_t(back) | std::uint32_t(back) << 16)), byte);
        }
        QCOMPARE(mixer::channelWordFromServer(0x10000), std::uint16_t(0xFFFF));
        QCOMPARE(mixer::channelWordFromServer(0x20000), std::uint16_t(0xFFFF));  // above 100 %
    }

    void sliderFollowsTheSink()
    {
        pactl({"set-sink-volume", "out", "40%"});
        TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
        // The connection is made in the background: a later tick finds it.
        QTRY_COMPARE(control.DeviceID(1), 0);
        QCOMPARE(control.DeviceID(0), -1);
        QCOMPARE(control.DeviceID(2), -1);
        TTrackBar bar;
        bar.SetPosition(57);
        control.SetWaveTrackBar(&bar);
        QTRY_COMPARE(bar.Position(), 102);  // 40 % of 255

        bar.setValue(200);  // the user moves the slider
        QTRY_COMPARE(sinkVolumes(), (QList<int>{51201, 51201}));

        // Another program sets a balance: the slider follows within one
        // interval and the component writes back equal channels.
        pactl({"set-sink-volume", "out", "30%", "70%"});
        QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), 127, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(sinkVolumes(), (QList<int>{32512, 32512}), 2000);
    }

    void withoutServerThereAreNoDevices()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/native");
        TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
        qputenv("PULSE_SERVER", server);
        TTrackBar bar;
        control.SetWaveTrackBar(&bar);
        QCOMPARE(control.DeviceID(1), -1);
        QCOMPARE(bar.Position(), 0);
    }

    // What the program ships with: the mixer module, loaded on its thread.
    void shippedDevicesFindTheSink()
    {
        auto devices = mixer::createSystemVolumeDevices();
        QTRY_COMPARE(devices->deviceCount(mixer::DeviceKind::Wave), 1);
        QVERIFY(devices->supportsVolume(mixer::DeviceKind::Wave, 0));
    }

    // The slider follows the server's default sink wherever it goes, on the
    // server this run tests: what it shows, what the media-player interface
    // reads (WaveVolume) and where a move by that interface (SetPosition)
    // goes. The other sink keeps its volume.
    void followsTheDefaultSink_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("before");   // the slider before the change
        QTest::addColumn<int>("after");    // and after it
        QTest::addColumn<QString>("sink");  // the sink the slider writes to then
        QTest::addColumn<QString>("other");  // a sink that must keep its volume, or none

        QTest::newRow("the default moves to another sink") << Change::NewDefault << 102 << 51 << "second" << "out";
        QTest::newRow("a sink is loaded 3 s after start") << Change::LateSink << 0 << 153 << "late" << "";
        QTest::newRow("the default sink is removed") << Change::DefaultRemoved << 51 << 102 << "out" << "";
        QTest::newRow("the server is killed and started again") << Change::Restart << 102 << 153 << "out" << "";
    }

    void followsTheDefaultSink()
    {
        QFETCH(Change, change);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, sink);
        QFETCH(QString, other);

        QTemporaryDir dir;
        PrivateSoundServer server(dir.path());
        server.start(change == Change::LateSink ? PrivateSoundServer::Sinks::None : PrivateSoundServer::Sinks::NullSink);
        const ScopedEnv env("PULSE_SERVER", server.address());
        QString secondModule;
        if (change != Change::LateSink)
            server.pactl({"set-sink-volume", "out", "40%"});
        if (change == Change::NewDefault || change == Change::DefaultRemoved) {
            secondModule = server.pactl({"load-module", "module-null-sink", "sink_name=second"}).trimmed();
            server.pactl({"set-sink-volume", "second", "20%"});
        }
        if (change == Change::DefaultRemoved)
            server.pactl({"set-default-sink", "second"});

        TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
        TTrackBar bar;
        control.SetWaveTrackBar(&bar);
        // Without a sink PipeWire's PulseAudio service shows a stand-in,
        // "auto_null", at 100 %; PulseAudio shows none.
        const bool standIn = change == Change::LateSink && testSoundServerKind() == QLatin1String("pipewire");
        QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), standIn ? 255 : before, 3000);
        if (change == Change::LateSink && !standIn) {
            // Until a sink comes there is no device: a move is dropped quietly.
            bar.setValue(100);
            QTest::qWait(600);
            QCOMPARE(bar.Position(), 0);
        }
        const QString otherVolume = other.isEmpty() ? QString() : server.pactl({"get-sink-volume", other});

        QElapsedTimer clock;
        switch (change) {
        case Change::NewDefault:
            clock.start();
            server.pactl({"set-default-sink", "second"});
            break;
        case Change::LateSink:
            QTest::qWait(3000);
            clock.start();
            server.pactl({"load-module", "module-null-sink", "sink_name=late"});
            server.pactl({"set-sink-volume", "late", "60%"});
            break;
        case Change::DefaultRemoved:
            clock.start();
            server.pactl({"unload-module", secondModule});
            break;
        case Change::Restart:
            server.kill();
            QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), 0, 3000);
            server.start();
            clock.start();
            // Bound again: the restarted daemon's new sink at 100 %, or
            // PipeWire's sink, which outlived its PulseAudio service. Only
            // then is it set, since binding writes the bound volume back.
            QTRY_VERIFY_WITH_TIMEOUT(bar.Position() != 0, 3000);
            qInfo("%s: the slider was bound again in %lld ms", qPrintable(testSoundServerKind()), clock.elapsed());
            clock.start();
            server.pactl({"set-sink-volume", "out", "60%"});
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), after, 3000);
        qInfo("%s: the slider followed in %lld ms", qPrintable(testSoundServerKind()), clock.elapsed());
        QCOMPARE(control.WaveVolume(), after);

        bar.SetPosition(200);
        QTRY_COMPARE(channelVolumes(server.pactl({"get-sink-volume", sink})), (QList<int>{51201, 51201}));
        if (!other.isEmpty())
            QCOMPARE(server.pactl({"get-sink-volume", other}), otherVolume);
    }

    // A move made while the server's answer to an earlier one is on its way
    // stays: the answer, computed before the move, never puts the old volume
    // back, and the tick, run at once, writes nothing back either.
    void aLaterMoveIsNeverUndone()
    {
        TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
        TTrackBar bar;
        control.SetWaveTrackBar(&bar);
        QTRY_COMPARE(control.DeviceID(1), 0);
        control.SetInterval(0);  // the test runs the ticks
        for (int attempt = 0; attempt < 40; ++attempt) {
            const int first = 60 + attempt;
            const int second = 200 - attempt;
            bar.setValue(first);
            QThread::usleep(static_cast<unsigned long>(attempt % 4) * 1000);
            bar.setValue(second);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 60) {
                control.UpdateTrackBars(nullptr);
                QCOMPARE(bar.Position(), second);
                QThread::usleep(500);
            }
            const int channel = static_cast<int>(mixer::serverVolumeFromChannelWord(std::uint16_t(second * 256)));
            QCOMPARE(sinkVolumes(), (QList<int>{channel, channel}));
        }
    }

    // A server that accepts and never answers: making the devices, binding
    // the slider, moving it and destroying it all return at once.
    void hungServerNeverBlocks()
    {
        QTemporaryDir dir;
        SilentSoundServer silent(dir.path() + "/native");
        const ScopedEnv env("PULSE_SERVER", silent.address());
        QElapsedTimer clock;
        clock.start();
        {
            auto shipped = mixer::createSystemVolumeDevices();
            TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
            TTrackBar bar;
            control.SetWaveTrackBar(&bar);
            bar.setValue(100);
            QTest::qWait(600);  // a tick runs
            QCOMPARE(control.DeviceID(1), -1);
            QCOMPARE(bar.Position(), 0);
            QCOMPARE(shipped->deviceCount(mixer::DeviceKind::Wave), 0);
        }
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    }

private:
    std::unique_ptr<TApplication> application_;
};

QTEST_MAIN(TstPulseVolume)
#include "tst_pulse_volume.moc"

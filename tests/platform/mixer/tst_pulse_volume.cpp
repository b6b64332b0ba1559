// The volume slider against the test's PulseAudio daemon.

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

namespace {

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The sink's channel volumes as the server holds them.
QList<int> sinkVolumes()
{
    QList<int> values;
    const QString text = pactl({"get-sink-volume", "out"});
    for (const QRegularExpressionMatch& m : QRegularExpression(R"(:\s*(\d+) /)").globalMatch(text))
        values << m.captured(1).toInt();
    return values;
}

}  // namespace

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

    // The server is killed and started again: the slider shows nothing
    // meanwhile, then follows the new server's sink and writes to it,
    // without a new component.
    void followsTheServerThatCameBack()
    {
        QTemporaryDir dir;
        PrivateSoundServer server(dir.path());
        server.start();
        const ScopedEnv env("PULSE_SERVER", server.address());
        server.pactl({"set-sink-volume", "out", "40%"});
        TVolumeControl control(nullptr, mixer::createPulseVolumeDevices());
        TTrackBar bar;
        control.SetWaveTrackBar(&bar);
        QTRY_COMPARE(bar.Position(), 102);

        server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), 0, 3000);
        server.start();
        QTRY_COMPARE_WITH_TIMEOUT(bar.Position(), 255, 5000);  // the new sink at 100 %
        server.pactl({"set-sink-volume", "out", "60%"});
        QTRY_COMPARE(bar.Position(), 153);
        bar.setValue(200);
        QTRY_VERIFY(server.pactl({"get-sink-volume", "out"}).contains("51201"));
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

// End to end through the program's media layer into the test server's null
// sink, recording its monitor.

#include "app/unit1.h"
#include "platform/audio/midi_decoder.h"
#include "platform/audio/pulse_output.h"
#include "platform/audio/system_media_devices.h"
#include "platform/audio/file_media_devices.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/tmediaplayer.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/monitor_recorder.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<audio::FileMediaDevices> pulseDevices()
{
    return std::make_unique<audio::FileMediaDevices>(audio::createPulseSink(), audio::standardSoundFontPaths());
}

// Plays a file to its end while recording the sink.
QVector<float> playAndRecord(audio::MediaDeviceFactory& devices, const QString& path)
{
    MonitorRecorder recorder;
    recorder.start();
    QTest::qWait(200);
    auto device = devices.open(path);
    device->play();
    QElapsedTimer clock;
    clock.start();
    while (device->position() != device->length() && clock.elapsed() < 10000)
        QTest::qWait(20);
    QTest::qWait(200);
    return recorder.stop();
}

int sinkInputs()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sink-inputs"});
    pactl.waitForFinished(5000);
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

}  // namespace

class TstAudioE2e : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A WAV and an MP3 arrive as themselves: their tone, level and length.
    void pcmArrivesAsItself_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("hz");
        QTest::newRow("wav 440 Hz") << fixtures::sineWav(dir_.path(), "a.wav", 440, 1.0) << 440;
        QTest::newRow("mp3 1000 Hz") << fixtures::mp3From(fixtures::sineWav(dir_.path(), "b.wav", 1000, 1.0),
                                                          dir_.path() + "/b.mp3")
                                     << 1000;
        QTest::newRow("wav at 22.05 kHz, 3 kHz")
            << fixtures::sineWav(dir_.path(), "c.wav", 3000, 1.0, 22050) << 3000;
    }
    void pcmArrivesAsItself()
    {
        QFETCH(QString, path);
        QFETCH(int, hz);
        auto devices = pulseDevices();
        const QVector<float> recorded = playAndRecord(*devices, path);
        QCOMPARE(signal::dominantFrequency(recorded), hz);
        // A sine of amplitude 0.5 has an RMS of 0.354.
        const int audible = signal::audibleMs(recorded, 0.1);
        QVERIFY2(qAbs(audible - 1000) <= 60, qPrintable(QString::number(audible)));
        const double level = signal::rms(recorded, 0, recorded.size()) * qSqrt(recorded.size() / (audible * 44.1));
        QVERIFY2(level > 0.33 && level < 0.38, qPrintable(QString::number(level)));
    }

    void midiAndRmiAreHeard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("mid") << fixtures::writeFile(dir_.path(), "s.mid", midibytes::simpleSong(3));
        QTest::newRow("rmi") << fixtures::writeFile(dir_.path(), "s.rmi", midibytes::rmi(midibytes::simpleSong(3)));
    }
    void midiAndRmiAreHeard()
    {
        QFETCH(QString, path);
        auto devices = pulseDevices();
        QCOMPARE(devices->open(path)->length(), 1500ms);
        const QVector<float> recorded = playAndRecord(*devices, path);
        const int audible = signal::audibleMs(recorded, 0.005);
        QVERIFY2(audible >= 1300 && audible <= 1600, qPrintable(QString::number(audible)));
        QCOMPARE(signal::longestInnerSilenceMs(recorded, 0.005), 0);
    }

    void pauseStopsTheFlowAndResumeContinues()
    {
        const QString path = fixtures::sineWav(dir_.path(), "long.wav", 660, 2.0);
        auto devices = pulseDevices();
        MonitorRecorder recorder;
        recorder.start();
        QTest::qWait(200);
        auto device = devices->open(path);
        device->play();
        QTest::qWait(600);
        device->pause();
        QTest::qWait(100);
        const auto held = device->position();
        QTest::qWait(700);
        QCOMPARE(device->position(), held);
        device->resume();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() == device->length(), 10000);
        QTest::qWait(200);
        const QVector<float> recorded = recorder.stop();
        const int gap = signal::longestInnerSilenceMs(recorded, 0.1);
        QVERIFY2(gap >= 650 && gap <= 950, qPrintable(QString::number(gap)));
        const int audible = signal::audibleMs(recorded, 0.1);
        QVERIFY2(qAbs(audible - 2000) <= 80, qPrintable(QString::number(audible)));
    }

    void stopEndsTheStream()
    {
        const QString path = fixtures::sineWav(dir_.path(), "stop.wav", 440, 3.0);
        const int before = sinkInputs();
        TMediaPlayer player(pulseDevices(), nullptr);
        player.SetFileName(path);
        player.Open();
        player.Play();
        QTest::qWait(300);
        QCOMPARE(sinkInputs(), before + 1);
        player.Close();
        QCOMPARE(sinkInputs(), before);
    }

    // The position reaches the length and the 500 ms tick starts the next
    // entry, in the real window.
    void tickStartsTheNextEntry()
    {
        const QString first = fixtures::sineWav(dir_.path(), "first.wav", 440, 0.5);
        const QString second = fixtures::sineWav(dir_.path(), "second.wav", 880, 0.5);
        FormFixture fixture(pulseDevices());
        TForm1& form = fixture.form();
        fixture.addEntries({first, second});
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        form.Timer1->SetEnabled(true);
        QTRY_COMPARE_WITH_TIMEOUT(form.MediaPlayer1->FileName(), second, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(form.MediaPlayer1->FileName(), first, 5000);  // and round again
        QVERIFY(fixture.boxes().errors().isEmpty());
    }

    // What the program ships with loads the media module at the first open.
    void shippedDevicesPlay()
    {
        const QString path = fixtures::sineWav(dir_.path(), "shipped.wav", 440, 0.3);
        auto devices = audio::createSystemMediaDevices();
        auto device = devices->open(path);
        QCOMPARE(device->length(), 300ms);
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() == device->length(), 5000);
    }

    // Without a server a play attempt fails clearly; once the server is back
    // the next attempt plays.
    void noServerThenServerBack()
    {
        const QString path = fixtures::sineWav(dir_.path(), "back.wav", 440, 0.3);
        const QByteArray server = qgetenv("PULSE_SERVER");
        auto devices = pulseDevices();
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(dir_.path()) + "/no-server");
        try {
            devices->open(path);
            QFAIL("opened without a sound server");
        } catch (const audio::DeviceError& e) {
            QVERIFY2(e.message().contains("ses sunucusuna bağlanılamadı"), qPrintable(e.message()));
            QVERIFY(e.message().contains(path));
        }
        qputenv("PULSE_SERVER", server);
        auto device = devices->open(path);
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() == device->length(), 5000);
    }
};

QTEST_MAIN(TstAudioE2e)
#include "tst_audio_e2e.moc"

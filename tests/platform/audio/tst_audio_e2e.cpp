// End to end through the program's media layer into the test server's null
// sink, recording its monitor.

#include "desktop/app_info.h"
#include "ui/main_window/unit1.h"
#include "platform/audio/midi_decoder.h"
#include "platform/audio/pulse_output.h"
#include "platform/audio/system_media_devices.h"
#include "platform/audio/decoder_opener.h"
#include "platform/audio/file_media_devices.h"
#include "platform/text/legacy_text.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "platform/toolkit/ttimer.h"
#include "playback/playback_controller.h"
#include "playback/tmediaplayer.h"
#include "playlist/folder_scan.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/capture_sink.h"
#include "tests/support/form_fixture.h"
#include "tests/support/midi_bytes.h"
#include "tests/support/monitor_recorder.h"
#include "tests/support/sound_servers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <taglib/apetag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<audio::FileMediaDevices> pulseDevices(audio::ServerLossTimings timings = {})
{
    static const QTemporaryDir covers;
    return std::make_unique<audio::FileMediaDevices>(audio::createPulseSink(timings), audio::standardSoundFontPaths(),
                                                     audio::createFfmpegModuleOpener(), covers.path());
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

// A track decoded whole at once and kept as a recording of it would be,
// faster than real time: the same decoders, levels and ranges as a play.
QVector<float> decodeWhole(const QString& path)
{
    static const QTemporaryDir covers;
    auto heard = std::make_shared<QVector<float>>();
    audio::FileMediaDevices devices(std::make_unique<CaptureSink>(heard), audio::standardSoundFontPaths(),
                                    audio::createFfmpegModuleOpener(), covers.path());
    devices.open(path)->play();
    return *heard;
}

// What a row hears: one row a decoder of each table plays through the test
// sound server and is recorded from its monitor; the others are decoded
// whole (decodeWhole), for the same checks.
QVector<float> hear(const QString& path, bool throughServer)
{
    return throughServer ? playAndRecord(*pulseDevices(), path) : decodeWhole(path);
}

void sox(const QStringList& arguments)
{
    QProcess process;
    process.start("sox", arguments);
    QVERIFY(process.waitForFinished(30000) && process.exitCode() == 0);
}

// Where the reference lies in `recorded`: the offset of the reference's
// first sample there, found by the onset and then sample by sample over a
// stretch from the reference's sample `from`; -1 when no offset matches
// within `tolerance` (the mean difference a sample).
qsizetype alignment(const QVector<float>& recorded, const QVector<float>& reference, qsizetype from,
                    double tolerance = 1e-3)
{
    auto onset = [](const QVector<float>& samples) {
        for (qsizetype i = 0; i < samples.size(); ++i)
            if (std::fabs(samples[i]) > 0.05f)
                return i;
        return qsizetype(-1);
    };
    const qsizetype rough = onset(recorded) - onset(reference);
    constexpr qsizetype kWindow = 2000, kSearch = 4410;
    qsizetype best = -1;
    double bestError = 1e9;
    for (qsizetype lag = qMax<qsizetype>(0, rough - kSearch); lag <= rough + kSearch; ++lag) {
        if (lag + from + kWindow > recorded.size())
            break;
        double error = 0;
        for (qsizetype i = from; i < from + kWindow && error < bestError; ++i)
            error += std::fabs(recorded[lag + i] - reference[i]);
        if (error < bestError) {
            bestError = error;
            best = lag;
        }
    }
    return bestError / kWindow < tolerance ? best : -1;
}

// A sweep cut in two at `cut`: whole.wav, a.wav and b.wav in `dir`.
void cutRecording(const QString& dir, qsizetype cut)
{
    // A sweep: every frame differs from its neighbours, so a frame lost
    // or repeated shows.
    sox({"-n", "-r", "44100", "-c", "2", "-b", "16", dir + "/whole.wav", "synth", "3", "sine", "300-3000", "vol",
         "0.5"});
    sox({dir + "/whole.wav", dir + "/a.wav", "trim", "0", QString::number(cut) + "s"});
    sox({dir + "/whole.wav", dir + "/b.wav", "trim", QString::number(cut) + "s"});
}

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start("pactl", arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int sinkInputs()
{
    return static_cast<int>(pactl({"list", "short", "sink-inputs"}).count('\n'));
}

// The properties of the one playback stream whose properties hold `marker`.
QString streamProperties(const QString& marker)
{
    for (const QString& input : pactl({"list", "sink-inputs"}).split(QStringLiteral("Sink Input #")))
        if (input.contains(marker))
            return input;
    return {};
}

// A 16-bit PCM WAV of silence with any channel count.
QByteArray silentWav(int channels, int frames)
{
    const auto dataBytes = static_cast<quint32>(channels * 2 * frames);
    QByteArray bytes("RIFF....WAVEfmt ", 16);
    auto le32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    auto le16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    le32(16);
    le16(1);  // PCM
    le16(static_cast<quint16>(channels));
    le32(44100);
    le32(44100u * static_cast<quint32>(channels) * 2);
    le16(static_cast<quint16>(channels * 2));
    le16(16);
    bytes.append("data", 4);
    le32(dataBytes);
    bytes.append(QByteArray(static_cast<qsizetype>(dataBytes), '\0'));
    const quint32 riffSize = qToLittleEndian(static_cast<quint32>(bytes.size() - 8));
    std::memcpy(bytes.data() + 4, &riffSize, 4);
    return bytes;
}

// A stereo 32-bit float WAV of one second: a 440 Hz tone at 0.5 with
// what a damaged file holds spliced in: NaN, both infinities, stretches
// at ±4.0 and at 1e30.
QByteArray hostileFloatWav()
{
    constexpr int kFrames = 44100;
    QVector<float> samples(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) {
        float value = static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * i / 44100.0));
        if (i % 97 == 0)
            value = std::numeric_limits<float>::quiet_NaN();
        else if (i % 101 == 0)
            value = i % 2 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        else if (i >= 10000 && i < 14410)
            value = i % 2 ? 4.0f : -4.0f;
        else if (i >= 30000 && i < 34410)
            value = value < 0 ? -1e30f : 1e30f;
        samples[2 * i] = samples[2 * i + 1] = value;
    }
    const auto dataBytes = static_cast<quint32>(samples.size() * 4);
    QByteArray bytes("RIFF....WAVEfmt ", 16);
    auto le32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 4); };
    auto le16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&(v = qToLittleEndian(v))), 2); };
    le32(16);
    le16(3);  // IEEE float
    le16(2);
    le32(44100);
    le32(44100u * 8);
    le16(8);
    le16(32);
    bytes.append("data", 4);
    le32(dataBytes);
    bytes.append(reinterpret_cast<const char*>(samples.constData()), static_cast<qsizetype>(dataBytes));
    const quint32 riffSize = qToLittleEndian(static_cast<quint32>(bytes.size() - 8));
    std::memcpy(bytes.data() + 4, &riffSize, 4);
    return bytes;
}

// An Ogg page's checksum (the page with its checksum field zeroed).
quint32 oggCrc(const QByteArray& page)
{
    quint32 crc = 0;
    for (const char byte : page) {
        crc ^= static_cast<quint32>(static_cast<unsigned char>(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The Opus file with the output gain of its header set to `q78` (1/256 dB),
// its first page's checksum made anew.
QString withOpusHeaderGain(const QString& path, qint16 q78)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype head = bytes.indexOf("OpusHead");
    const auto segments = static_cast<unsigned char>(bytes[26]);
    qsizetype pageEnd = 27 + segments;
    for (int i = 0; i < segments; ++i)
        pageEnd += static_cast<unsigned char>(bytes[27 + i]);
    if (head < 0 || head + 18 > pageEnd)
        return {};
    const quint16 gain = qToLittleEndian(static_cast<quint16>(q78));
    std::memcpy(bytes.data() + head + 16, &gain, 2);
    std::memset(bytes.data() + 22, 0, 4);
    const quint32 crc = qToLittleEndian(oggCrc(bytes.first(pageEnd)));
    std::memcpy(bytes.data() + 22, &crc, 4);
    file.seek(0);
    file.write(bytes);
    return path;
}

void expectOpenFails(audio::MediaDeviceFactory& devices, const QString& path, const QString& cause)
{
    try {
        devices.open(path);
        QFAIL("opened");
    } catch (const audio::DeviceError& e) {
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
        QVERIFY(e.message().contains(path));
    }
}

}  // namespace

class TstAudioE2e : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Where the recording of tracksFollowWithNoGap is cut: 1:38 in a CUE
    // sheet's frames of 1/75 s.
    static constexpr qsizetype kCut = 113 * 588;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // A WAV and an MP3 arrive as themselves: their tone, level and length.
    void pcmArrivesAsItself_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("hz");
        QTest::addColumn<bool>("server");
        QTest::newRow("wav 440 Hz") << fixtures::sineWav(dir_.path(), "a.wav", 440, 1.0) << 440 << true;
        QTest::newRow("mp3 1000 Hz") << fixtures::mp3From(fixtures::sineWav(dir_.path(), "b.wav", 1000, 1.0),
                                                          dir_.path() + "/b.mp3")
                                     << 1000 << true;
        QTest::newRow("wav at 22.05 kHz, 3 kHz")
            << fixtures::sineWav(dir_.path(), "c.wav", 3000, 1.0, 22050) << 3000 << false;
    }
    void pcmArrivesAsItself()
    {
        QFETCH(QString, path);
        QFETCH(int, hz);
        QFETCH(bool, server);
        const QVector<float> recorded = hear(path, server);
        QCOMPARE(signal::dominantFrequency(recorded), hz);
        // A sine of amplitude 0.5 has an RMS of 0.354.
        const int audible = signal::audibleMs(recorded, 0.1);
        QVERIFY2(qAbs(audible - 1000) <= 60, qPrintable(QString::number(audible)));
        const double level = signal::rms(recorded, 0, recorded.size()) * qSqrt(recorded.size() / (audible * 44.1));
        QVERIFY2(level > 0.33 && level < 0.38, qPrintable(QString::number(level)));
    }

    // Loudness is levelled as each kind of tag asks: the sample level on
    // the monitor (a 0.5 sine is an RMS of 0.354), the system volume
    // untouched.
    void replayGainLevels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("rms");
        QTest::addColumn<bool>("server");
        const QString wav = fixtures::sineWav(dir_.path(), "rg.wav", 440, 1.0);
        const auto encoded = [&](const QString& name, QStringList options) {
            return fixtures::ffmpegFrom(wav, dir_.path() + "/" + name, options);
        };
        QTest::newRow("no gain (WAV)") << wav << 0.354 << false;
        QTest::newRow("ID3 TXXX (MP3), -6 dB")
            << encoded("txxx.mp3", {"-metadata", "REPLAYGAIN_TRACK_GAIN=-6.02 dB"}) << 0.177 << true;
        const QString ape = fixtures::mp3From(wav, dir_.path() + "/ape.mp3");
        {
            TagLib::MPEG::File file(QFile::encodeName(ape).constData());
            file.APETag(true)->addValue("REPLAYGAIN_TRACK_GAIN", "-10.00 dB");
            QVERIFY(file.save(TagLib::MPEG::File::APE));
        }
        QTest::newRow("APE (MP3), -10 dB") << ape << 0.112 << false;
        QTest::newRow("Vorbis comment (FLAC), +12 dB held to its peak of 0.5")
            << encoded("vorbis.flac", {"-metadata", "REPLAYGAIN_TRACK_GAIN=+12.00 dB", "-metadata",
                                       "REPLAYGAIN_TRACK_PEAK=0.500000"})
            << 0.707 << false;
        // An album's sheet may level each track on its own; a track it
        // says nothing of keeps the file's level.
        const QString album = encoded("album.flac", {"-metadata", "REPLAYGAIN_TRACK_GAIN=+12.00 dB", "-metadata",
                                                     "REPLAYGAIN_TRACK_PEAK=0.500000"});
        const auto sheet = [&](const QString& name, const QByteArray& level) {
            return fixtures::writeFile(dir_.path(), name,
                                       "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n" + level +
                                           "    INDEX 01 00:00:00\r\n") +
                   "#1";
        };
        QTest::newRow("a sheet's track gain, -6 dB over the file's")
            << sheet("own.cue", "    REM REPLAYGAIN_TRACK_GAIN -6.02 dB\r\n    REM REPLAYGAIN_TRACK_PEAK 0.5\r\n")
            << 0.177 << false;
        QTest::newRow("a sheet's track with no gain, the file's") << sheet("file.cue", "") << 0.707 << false;
        const QString m4a = encoded("freeform.m4a", {"-c:a", "aac", "-b:a", "192k"});
        {
            TagLib::MP4::File file(QFile::encodeName(m4a).constData());
            file.tag()->setItem("----:com.apple.iTunes:replaygain_track_gain", TagLib::StringList("-6.02 dB"));
            QVERIFY(file.save());
        }
        QTest::newRow("MP4 freeform (M4A), -6 dB") << m4a << 0.177 << false;
        // Figures no scanner writes are damaged tags, taken as absent.
        QTest::newRow("a gain of +40 dB, left out")
            << encoded("damaged-gain.flac", {"-metadata", "REPLAYGAIN_TRACK_GAIN=+40.00 dB"}) << 0.354 << false;
        QTest::newRow("-6 dB with a peak of 1e30, the peak left out")
            << encoded("damaged-peak.flac", {"-metadata", "REPLAYGAIN_TRACK_GAIN=-6.02 dB", "-metadata",
                                             "REPLAYGAIN_TRACK_PEAK=1e30"})
            << 0.177 << false;
        QTest::newRow("R128 (Opus), -11 dB to -23 LUFS")
            << encoded("r128.opus", {"-c:a", "libopus", "-b:a", "160k", "-metadata", "R128_TRACK_GAIN=-2821"})
            << 0.177 << false;
    }
    void replayGainLevels()
    {
        QFETCH(QString, path);
        QFETCH(double, rms);
        QFETCH(bool, server);
        const QString volume = pactl({"get-sink-volume", "out"});
        const QVector<float> recorded = hear(path, server);
        const int audible = signal::audibleMs(recorded, 0.03);
        QVERIFY2(qAbs(audible - 1000) <= 80, qPrintable(QString::number(audible)));
        const double level = signal::rms(recorded, 0, recorded.size()) * qSqrt(recorded.size() / (audible * 44.1));
        // Within a decibel (an MP3 decodes some 0.4 dB quieter).
        QVERIFY2(level > rms * 0.891 && level < rms * 1.122, qPrintable(QString::number(level)));
        QCOMPARE(pactl({"get-sink-volume", "out"}), volume);
    }

    // Whatever a file holds, what reaches the sound server is finite and
    // within full scale: a damaged float WAV, an Opus header gain of
    // +128 dB, a raise of 24 dB with no peak to hold it, a dense MIDI
    // chord. The tone is still heard.
    void samplesReachTheServerFiniteAndWithinFullScale_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("server");
        const QString hostile = fixtures::writeFile(dir_.path(), "hostile.wav", hostileFloatWav());
        QTest::newRow("float WAV with NaN, infinities, 4.0 and 1e30") << hostile << false;
        // Through the server: PulseAudio's conversion to its sink's format
        // would hide an overshoot, and PipeWire's resampler rings on the
        // stretch at full scale by some 30 %; what it must never give is a
        // sample that is not finite, or the file's 4.0 and 1e30.
        QTest::newRow("the same through the server") << hostile << true;
        const QString wav = fixtures::sineWav(dir_.path(), "plain.wav", 440, 1.0);
        const QString opus = fixtures::ffmpegFrom(wav, dir_.path() + "/loud.opus", {"-c:a", "libopus"});
        QTest::newRow("Opus header gain +128 dB") << withOpusHeaderGain(opus, 32767) << false;
        QTest::newRow("ReplayGain +24 dB, no peak")
            << fixtures::ffmpegFrom(wav, dir_.path() + "/raised.flac", {"-metadata", "REPLAYGAIN_TRACK_GAIN=+24.00 dB"})
            << false;
        using namespace midibytes;
        QByteArray chord = tempo(0, 500000);
        for (int channel = 0; channel < 8; ++channel) {
            const char program[] = {0, static_cast<char>(0xC0 | channel), 0x10};
            chord += QByteArray(program, 3);
            for (int key = 48; key < 72; key += 3) {
                const char on[] = {0, static_cast<char>(0x90 | channel), static_cast<char>(key), 127};
                chord += QByteArray(on, 4);
            }
        }
        chord += endOfTrack(1920);
        QTest::newRow("MIDI: 64 notes at full velocity")
            << fixtures::writeFile(dir_.path(), "chord.mid", smf(0, 960, {track(chord)})) << false;
    }
    void samplesReachTheServerFiniteAndWithinFullScale()
    {
        QFETCH(QString, path);
        QFETCH(bool, server);
        QVERIFY(!path.isEmpty());
        const QVector<float> recorded = hear(path, server);
        float peak = 0;
        for (const float sample : recorded) {
            QVERIFY2(std::isfinite(sample), "a sample that is not finite");
            peak = std::max(peak, std::abs(sample));
        }
        QVERIFY2(peak <= (server ? 1.5f : 1.0f), qPrintable(QString::number(peak)));
        QVERIFY2(signal::audibleMs(recorded, 0.03) >= 800, qPrintable(QString::number(signal::audibleMs(recorded, 0.03))));
    }

    // An album kept in one FLAC of three tones (440 Hz for 1 s, 660 Hz for
    // 1.2 s, 990 Hz for 0.8 s), its sheet beside it in Windows-1254 with
    // CR LF, or inside it as rippers write it: a folder of the two lists
    // the three tracks and not the file; each track is named by the sheet
    // and heard at its tone for its exact length.
    void albumTracksPlayTheirRanges_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("server");
        const QString beside = dir_.path() + "/Barış Manço - Konser 2005";
        const QString inside = dir_.path() + "/Gömülü";
        QDir().mkpath(beside);
        QDir().mkpath(inside);
        QStringList parts;
        for (const auto& [hz, seconds] : {std::pair{440, 1.0}, std::pair{660, 1.2}, std::pair{990, 0.8}})
            parts << fixtures::sineWav(dir_.path(), QStringLiteral("part%1.wav").arg(hz), hz, seconds);
        QProcess sox;
        sox.start("sox", parts + QStringList{beside + "/Konser 2005.flac"});
        QVERIFY(sox.waitForFinished(30000) && sox.exitCode() == 0);
        const QString sheet = QStringLiteral(
            "REM GENRE Rock\r\nPERFORMER \"Barış Manço\"\r\nTITLE \"Konser 2005\"\r\n"
            "FILE \"Konser 2005.flac\" WAVE\r\n"
            "  TRACK 01 AUDIO\r\n    TITLE \"Dağlar Dağlar\"\r\n    INDEX 01 00:00:00\r\n"
            "  TRACK 02 AUDIO\r\n    TITLE \"Gülpembe\"\r\n    PERFORMER \"Kurtalan Ekspres\"\r\n"
            "    INDEX 00 00:00:70\r\n    INDEX 01 00:01:00\r\n"
            "  TRACK 03 AUDIO\r\n    TITLE \"Işıklı Yol\"\r\n    INDEX 01 00:02:15\r\n");
        fixtures::writeFile(beside, "Konser 2005.cue", toWindows1254(sheet));
        fixtures::ffmpegFrom(beside + "/Konser 2005.flac", inside + "/Konser 2005.flac",
                             {"-c", "copy", "-metadata", "CUESHEET=" + sheet});
        QTest::newRow("a sheet beside the file") << beside << true;
        QTest::newRow("a sheet inside the file") << inside << false;
    }
    void albumTracksPlayTheirRanges()
    {
        QFETCH(QString, folder);
        QFETCH(bool, server);
        const QStringList entries = playableFilesUnder(folder);
        const QString holder = folder + (folder.endsWith("Gömülü") ? "/Konser 2005.flac" : "/Konser 2005.cue");
        QCOMPARE(entries, (QStringList{holder + "#1", holder + "#2", holder + "#3"}));
        const struct {
            QString title;
            QString artist;
            int hz;
            int ms;
        } tracks[] = {{"Dağlar Dağlar", "Barış Manço", 440, 1000},
                      {"Gülpembe", "Kurtalan Ekspres", 660, 1200},
                      {"Işıklı Yol", "Barış Manço", 990, 800}};
        auto devices = pulseDevices();
        for (int i = 0; i < 3; ++i) {
            {
                const auto device = devices->open(entries[i]);
                QCOMPARE(device->length().count(), tracks[i].ms);
                const audio::TrackTags tags = device->tags();
                QCOMPARE(tags.title, tracks[i].title);
                QCOMPARE(tags.artist, tracks[i].artist);
                QCOMPARE(tags.album, QString("Konser 2005"));
                QCOMPARE(tags.trackNumber, i + 1);
            }
            const QVector<float> recorded = hear(entries[i], server);
            QCOMPARE(signal::dominantFrequency(recorded), tracks[i].hz);
            const int audible = signal::audibleMs(recorded, 0.1);
            QVERIFY2(qAbs(audible - tracks[i].ms) <= 60, qPrintable(QString::number(audible)));
        }
    }

    // Every format the Linux players play is heard for its length, with the
    // title (and where given the artist) from the file's own tags: FFmpeg's
    // formats, and the tagged ones libsndfile reads.
    void formatsPlayWithTheirTags_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<bool>("server");
        const QString wav = fixtures::sineWav(dir_.path(), "tone.wav", 440, 1.0);
        const auto encoded = [&](const QString& name, QStringList options) {
            options << "-metadata" << "title=Çiğdem " + name << "-metadata" << "artist=Sanatçı";
            return fixtures::ffmpegFrom(wav, dir_.path() + "/" + name, options);
        };
        for (const auto& [name, codec] : {std::pair{"aac.m4a", "aac"}, std::pair{"alac.m4a", "alac"},
                                          std::pair{"wma.wma", "wmav2"}, std::pair{"wavpack.wv", "wavpack"},
                                          std::pair{"flac.flac", "flac"}, std::pair{"vorbis.ogg", "libvorbis"},
                                          std::pair{"opus.opus", "libopus"}, std::pair{"inam.wav", "pcm_s16le"}})
            QTest::newRow(name) << encoded(name, {"-c:a", codec}) << QStringLiteral("Çiğdem %1").arg(name)
                                << QStringLiteral("Sanatçı") << (QLatin1String(name) == "aac.m4a");
        const QString mpc = dir_.path() + "/musepack.mpc";
        QProcess::execute("mpcenc", {"--silent", "--tag", "Title=Musepack", wav, mpc});
        QTest::newRow("musepack") << mpc << "Musepack" << "" << false;
        QTest::newRow("mp4 video with an audio stream")
            << fixtures::ffmpegFrom(wav, dir_.path() + "/video.mp4",
                                    {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-map", "1:v",
                                     "-map", "0:a", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"})
            << "video" << "" << false;
    }
    void formatsPlayWithTheirTags()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QFETCH(QString, artist);
        QFETCH(bool, server);
        const audio::TrackTags tags = pulseDevices()->open(path)->tags();
        QCOMPARE(tags.title.isEmpty() ? QFileInfo(path).completeBaseName() : tags.title, title);
        QCOMPARE(tags.artist, artist);
        const QVector<float> recorded = hear(path, server);
        QCOMPARE(signal::dominantFrequency(recorded), 440);
        const int audible = signal::audibleMs(recorded, 0.1);
        QVERIFY2(qAbs(audible - 1000) <= 60, qPrintable(QString::number(audible)));
    }

    // A stream whose channels or rate change part-way (broadcast recordings
    // switch between a programme and an advert; MP3s joined end to end) is
    // heard to its end, each
    // part converted to the track's format: nothing read out of bounds,
    // no channel dropped, no part played at the wrong speed. Each part is
    // 1.5 s of a tone; the stereo part after a mono one sounds on its
    // right channel only, which a decoder that kept the first part's
    // layout would drop.
    void streamsThatChangeArePlayedWhole_data()
    {
        QTest::addColumn<QString>("kind");                // ADTS or MP3
        QTest::addColumn<QList<QStringList>>("parts");  // ffmpeg's options for each part, in order
        QTest::addColumn<bool>("server");
        const QStringList mono{"-ac", "1"};
        const QStringList stereo{"-ac", "2"};
        const QStringList six{"-ac", "6"};
        const QStringList rightOnly{"-af", "pan=stereo|c1=c0"};
        const QStringList lowRate{"-ac", "2", "-ar", "22050"};
        for (const QString kind : {"aac", "mp3"}) {
            QTest::addRow("%s: stereo, then mono", qPrintable(kind)) << kind << QList{stereo, mono} << false;
            QTest::addRow("%s: mono, then stereo on the right", qPrintable(kind))
                << kind << QList{mono, rightOnly} << (kind == "mp3");
        }
        QTest::newRow("aac: six channels, then stereo") << "aac" << QList{six, stereo} << false;
        QTest::newRow("aac: 44.1 kHz, then 22.05 kHz") << "aac" << QList{stereo, lowRate} << true;
    }
    void streamsThatChangeArePlayedWhole()
    {
        QFETCH(QString, kind);
        QFETCH(QList<QStringList>, parts);
        QFETCH(bool, server);
        const QString tone = fixtures::sineWav(dir_.path(), "part.wav", 440, 1.5);
        // MP3 parts without a length header, whose first part's figure
        // would end the track early.
        const QStringList codec = kind == "aac" ? QStringList{"-c:a", "aac"} : QStringList{"-write_xing", "0"};
        QByteArray stream;
        for (const QStringList& options : parts) {
            QFile part(fixtures::ffmpegFrom(tone, dir_.path() + "/part." + kind, options + codec));
            QVERIFY(part.open(QIODevice::ReadOnly));
            stream += part.readAll();
        }
        const QString path = fixtures::writeFile(dir_.path(), "changing." + kind, stream);
        const QVector<float> recorded = hear(path, server);
        QCOMPARE(signal::dominantFrequency(recorded), 440);
        const int audible = signal::audibleMs(recorded, 0.05);
        QVERIFY2(qAbs(audible - 3000) <= 100, qPrintable(QString::number(audible)));
    }

    void midiAndRmiAreHeard_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("server");
        QTest::newRow("mid") << fixtures::writeFile(dir_.path(), "s.mid", midibytes::simpleSong(3)) << true;
        QTest::newRow("rmi") << fixtures::writeFile(dir_.path(), "s.rmi", midibytes::rmi(midibytes::simpleSong(3)))
                             << false;
        // Layouts that a synthesizer given the file as it is plays as
        // silence.
        using namespace midibytes;
        // An organ: a held note that does not fade.
        const QByteArray notes = track(tempo(0, 500000) + QByteArray("\x00\xC0\x10", 3) + note(0, 60, 2880) + endOfTrack(0));
        QList<QByteArray> many{notes};
        for (int i = 0; i < 129; ++i)
            many << track(endOfTrack(0));
        QTest::newRow("130 tracks") << fixtures::writeFile(dir_.path(), "many.mid", smf(1, 960, many)) << false;
        QTest::newRow("a chunk before the first track")
            << fixtures::writeFile(dir_.path(), "chunk.mid", smf(0, 960, {"XTRA" + QByteArray("\0\0\0\2ab", 6), notes}))
            << false;
        QByteArray wrongCount = smf(1, 960, {track(endOfTrack(0)), notes});
        wrongCount[11] = 1;  // the header counts one track of two
        QTest::newRow("header track count differs")
            << fixtures::writeFile(dir_.path(), "count.mid", wrongCount) << false;
        // The second instrument's samples load when its program change comes.
        const QByteArray change = track(tempo(0, 500000) + QByteArray("\x00\xC0\x10", 3) + note(0, 60, 1440) +
                                        QByteArray("\x00\xC0\x1E", 3) + note(0, 64, 1440) + endOfTrack(0));
        QTest::newRow("a new instrument part-way")
            << fixtures::writeFile(dir_.path(), "change.mid", smf(0, 960, {change})) << true;
    }
    void midiAndRmiAreHeard()
    {
        QFETCH(QString, path);
        QFETCH(bool, server);
        QCOMPARE(pulseDevices()->open(path)->length(), 1500ms);
        const QVector<float> recorded = hear(path, server);
        const int audible = signal::audibleMs(recorded, 0.005);
        QVERIFY2(audible >= 1300 && audible <= 1600, qPrintable(QString::number(audible)));
        // A layout played as silence leaves hundreds of milliseconds; the
        // sanitizer build on a loaded machine may drop a block or two.
        const int gap = signal::longestInnerSilenceMs(recorded, 0.005);
        QVERIFY2(gap <= 50, qPrintable(QString::number(gap)));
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
        QTRY_VERIFY(!player.Opening());  // a server may take longer than the grace
        player.Play();
        QTRY_COMPARE(sinkInputs(), before + 1);
        // Closed off this thread: the stream goes a moment later.
        player.Close();
        QTRY_COMPARE(sinkInputs(), before);
    }

    // One recording cut in two plays as one, in the real window with its
    // ticks: the track after is opened ahead of the end and its first frame
    // follows the last of the one before, in the same stream; the boundary
    // heard is the recording's own, sample by sample. Encoders' delay and
    // padding are trimmed; a track of another rate takes a stream of its
    // own, started as the one before ends.
    void tracksFollowWithNoGap_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("sampleExact");
        QTest::addColumn<int>("mostSilenceMs");
        const QString d = dir_.path() + "/gapless";
        QDir().mkpath(d);
        cutRecording(d, kCut);
        sox({d + "/a.wav", d + "/a.flac"});
        sox({d + "/b.wav", d + "/b.flac"});
        sox({d + "/b.wav", "-r", "48000", d + "/b48.wav"});
        sox({d + "/whole.wav", d + "/Konser.flac"});
        fixtures::writeFile(d, "Konser.cue",
                            "FILE \"Konser.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                            "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:38\r\n");
        QTest::newRow("two WAVs") << QStringList{d + "/a.wav", d + "/b.wav"} << true << 0;
        QTest::newRow("two FLACs") << QStringList{d + "/a.flac", d + "/b.flac"} << true << 0;
        QTest::newRow("two MP3s, each with its encoder's delay and padding")
            << QStringList{fixtures::mp3From(d + "/a.wav", d + "/a.mp3"), fixtures::mp3From(d + "/b.wav", d + "/b.mp3")}
            << false << 0;
        QTest::newRow("two tracks of an album in one file")
            << QStringList{d + "/Konser.cue#1", d + "/Konser.cue#2"} << true << 0;
        QTest::newRow("44.1 kHz, then 48 kHz") << QStringList{d + "/a.wav", d + "/b48.wav"} << false << 100;
    }
    void tracksFollowWithNoGap()
    {
        QFETCH(QStringList, entries);
        QFETCH(bool, sampleExact);
        QFETCH(int, mostSilenceMs);

        FormFixture fixture(pulseDevices());
        TForm1& form = fixture.form();
        form.MediaPlayer1->Controller().setLooksAhead(true);
        fixture.addEntries(entries);
        form.ListBox1->SetItemIndex(0);
        MonitorRecorder recorder;
        recorder.start();
        fixture.click(form.SpeedButton1);
        form.Timer1->SetEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(form.MediaPlayer1->FileName() == entries[1] && form.MediaPlayer1->Position() > 800, 15000);
        const QVector<float> recorded = recorder.stop();
        fixture.click(form.SpeedButton2);
        QVERIFY(fixture.boxes().errors().isEmpty());

        const int silence = signal::longestInnerSilenceMs(recorded, 0.01);
        QVERIFY2(silence <= mostSilenceMs, qPrintable(QString::number(silence)));
        // PipeWire runs its graph at its own rate and resamples what it is
        // given: the frames it plays are not the file's.
        if (!sampleExact || testSoundServerKind() == "pipewire")
            return;
        const QVector<float> whole = decodeWhole(dir_.path() + "/gapless/whole.wav");
        const qsizetype at = alignment(recorded, whole, kCut - 22050);
        QVERIFY(at >= 0);
        // From half a second before the cut to 0.7 s after it.
        float worst = 0;
        for (qsizetype i = kCut - 22050; i < kCut + 30870; ++i)
            worst = qMax(worst, std::fabs(recorded[at + i] - whole[i]));
        QVERIFY2(worst < 1e-3f, qPrintable(QString::number(worst)));
    }

    // A lossy file cut from a recording begins at the cut and lasts as long
    // as the cut: the encoder's delay and padding are dropped, so it joins
    // the track before it with nothing in between. Decoded whole.
    void lossyTracksKeepTheirRecordingsFrames_data()
    {
        QTest::addColumn<QString>("file");
        const QString d = dir_.path() + "/lossy";
        QDir().mkpath(d);
        cutRecording(d, kCut);
        const QString b = d + "/b.wav";
        QTest::newRow("MP3 (lame)") << fixtures::mp3From(b, d + "/b.mp3");
        QTest::newRow("AAC") << fixtures::ffmpegFrom(b, d + "/b.m4a", {"-c:a", "aac", "-b:a", "192k"});
        QTest::newRow("Opus") << fixtures::ffmpegFrom(b, d + "/b.opus", {"-c:a", "libopus", "-b:a", "128k"});
        QTest::newRow("Vorbis") << fixtures::ffmpegFrom(b, d + "/b.ogg", {"-c:a", "libvorbis", "-q:a", "5"});
    }
    void lossyTracksKeepTheirRecordingsFrames()
    {
        QFETCH(QString, file);
        const QVector<float> cut = decodeWhole(dir_.path() + "/lossy/b.wav");
        const QVector<float> decoded = decodeWhole(file);
        // Coding noise aside, the best match is at the very first frame.
        QCOMPARE(alignment(decoded, cut, 4410, 0.05), 0);
        // Within a millisecond: the length a file declares is the encoder's
        // (FFmpeg's AAC encoder declares 15 frames fewer here), while delay
        // or padding left in would be a codec frame, 576 to 2048 samples.
        QVERIFY2(qAbs(decoded.size() - cut.size()) <= 44, qPrintable(QString::number(decoded.size() - cut.size())));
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

    // Stop while the server still plays out the end of a track: its answer
    // to the drain must never reach the output that is gone. Destroyed at
    // many moments inside the drain of a track shorter than the buffer.
    void destroyedWhileDraining()
    {
        const QString path = fixtures::sineWav(dir_.path(), "drain.wav", 440, 0.3);
        auto devices = pulseDevices();
        for (int i = 0; i < 25; ++i) {
            auto device = devices->open(path);
            device->play();
            QTest::qWait(20 + i * 10);
        }
        QTest::qWait(400);  // late answers arrive here
        auto device = devices->open(path);
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->position() == device->length(), 5000);
    }

    // The synthesizer renders on a thread of its own, ahead of the server:
    // a file whose every block is heavy to render (19,000 notes struck at
    // once, just under the density the reader accepts) never makes the
    // window's calls wait.
    void heavyRenderNeverBlocksTheWindow()
    {
        QByteArray chord;
        for (int i = 0; i < 19000; ++i)
            chord += QByteArray("\x00\x90", 2) + char(36 + i % 48) + char(1 + i % 100);
        const QString path = fixtures::writeFile(
            dir_.path(), "heavy.mid", midibytes::smf(0, 480, {midibytes::track(chord + midibytes::endOfTrack(1920))}));
        auto devices = pulseDevices();
        QElapsedTimer clock;
        clock.start();
        auto device = devices->open(path);
        device->play();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));  // the SoundFont loads
        clock.restart();
        qint64 slowest = 0;
        while (clock.elapsed() < 2500) {
            QElapsedTimer call;
            call.start();
            device->position();
            device->mode();
            slowest = std::max(slowest, call.elapsed());
            QTest::qWait(20);
        }
        QVERIFY2(slowest < 150, qPrintable(QString::number(slowest)));
        // Closing waits for one block at most.
        QElapsedTimer closing;
        closing.start();
        device.reset();
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
    }

    // The channel count is checked before it is narrowed to the server's
    // 8-bit field: 257 channels must not pass as 1.
    void tooManyChannels()
    {
        const QString path = fixtures::writeFile(dir_.path(), "wide.wav", silentWav(257, 100));
        auto devices = pulseDevices();
        expectOpenFails(*devices, path, "desteklenmeyen ses biçimi");
    }

    // A server that accepts and never answers: the play fails with the
    // server's message within the connection time-out.
    void hungServerFailsInTime()
    {
        const QString path = fixtures::sineWav(dir_.path(), "hung.wav", 440, 0.3);
        SilentSoundServer silent(dir_.path() + "/hung");
        const ScopedEnv env("PULSE_SERVER", silent.address());
        auto devices = pulseDevices();
        QElapsedTimer clock;
        clock.start();
        expectOpenFails(*devices, path, "ses sunucusuna bağlanılamadı");
        QVERIFY2(clock.elapsed() < 4500, qPrintable(QString::number(clock.elapsed())));
    }

    // Mixers and the desktop's policies see the stream for what it is: the
    // player's music, named after each track.
    void theStreamSaysWhatItIs()
    {
        const QString tagged = fixtures::mp3From(fixtures::sineWav(dir_.path(), "t.wav", 440, 2.0),
                                                 dir_.path() + "/t.mp3", {"--tt", "Çiğdem Şarkısı"});
        const QString plain = fixtures::sineWav(dir_.path(), "düz parça.wav", 440, 2.0);
        // A title of 64 KB would make the server drop the player: the
        // stream carries its start.
        const QString longTitle(40000, u'Ş');
        const QString longTagged = fixtures::mp3From(fixtures::sineWav(dir_.path(), "l.wav", 440, 2.0),
                                                     dir_.path() + "/l.mp3", {"--tt", longTitle});
        auto devices = pulseDevices();
        for (const auto& [path, title] : {std::pair{tagged, QStringLiteral("Çiğdem Şarkısı")},
                                          std::pair{plain, QStringLiteral("düz parça")},
                                          std::pair{longTagged, longTitle.first(256) + u'…'}}) {
            auto device = devices->open(path);
            device->play();
            const QString properties = streamProperties(QStringLiteral(R"(media.name = "%1")").arg(title));
            QVERIFY2(!properties.isEmpty(), qPrintable(pactl({"list", "sink-inputs"})));
            const QString id = QString::fromLatin1(desktop::kAppId);
            for (const QString& property :
                 {QStringLiteral(R"(media.role = "music")"), QStringLiteral(R"(application.name = "Ezgilik")"),
                  QStringLiteral(R"(application.id = "%1")").arg(id),
                  QStringLiteral(R"(application.icon_name = "%1")").arg(id)})
                QVERIFY2(properties.contains(property), qPrintable(properties));
        }
    }

    // The sound server goes away while a track plays: killed and started
    // again 2 s later, as an update restarts it, or hung with its
    // connections open past the stall limit. The position waits where the
    // track was heard, then the track goes on from there, with no box. A
    // server that stays away gives one box after the grace, and the player
    // stops. The grace and the stall limit are shortened from the shipped
    // 10 s and 4 s to 5 s and 3 s: the restart still falls well inside the
    // grace, and a new stream's start on an idle sink (about 2 s) inside
    // the stall limit.
    void serverRestartedDuringPlayback_data()
    {
        QTest::addColumn<QString>("outage");
        QTest::newRow("killed, back after 2 s") << "restart";
        QTest::newRow("hung past the stall limit") << "hang";
        QTest::newRow("killed for good") << "gone";
    }
    void serverRestartedDuringPlayback()
    {
        QFETCH(QString, outage);
        const QString path = fixtures::sineWav(dir_.path(), "restarted.wav", 440, 12.0);
        QTemporaryDir serverDir;
        PrivateSoundServer server(serverDir.path());
        server.start();
        const ScopedEnv env("PULSE_SERVER", server.address());
        const audio::ServerLossTimings timings{5000ms, 3000ms};
        FormFixture fixture(pulseDevices(timings));
        TForm1& form = fixture.form();
        fixture.addEntries({path});
        form.ListBox1->SetItemIndex(0);
        fixture.click(form.SpeedButton1);
        QTRY_VERIFY(form.MediaPlayer1->Position() > 1500);
        outage == "hang" ? server.freeze() : server.kill();
        QTest::qWait(300);
        const int heard = form.MediaPlayer1->Position();
        QVERIFY2(heard > 1300 && heard < 2500, qPrintable(QString::number(heard)));
        QElapsedTimer away;
        away.start();
        if (outage == "gone") {
            while (PlayState == Playing && away.elapsed() < timings.grace.count() + 5000) {
                QTest::qWait(100);
                fixture.tick();
            }
            QVERIFY2(away.elapsed() > timings.grace.count() - 1000, qPrintable(QString::number(away.elapsed())));
            QCOMPARE(PlayState, Stopped);
            QVERIFY(!form.MediaPlayer1->DeviceOpen());
            QCOMPARE(fixture.boxes().errors().size(), 1);
            QVERIFY2(fixture.boxes().errors().first().contains(path), qPrintable(fixture.boxes().errors().first()));
            return;
        }
        // A hung server's last timing lets the position run on over what
        // was queued (at most half a second); then it stands.
        QTest::qWait(outage == "hang" ? timings.stallLimit.count() + 1000 : 1000);
        const int waiting = form.MediaPlayer1->Position();
        QVERIFY2(waiting >= heard && waiting <= heard + 600, qPrintable(QString::number(waiting)));
        QTest::qWait(700);
        fixture.tick();
        QCOMPARE(form.MediaPlayer1->Position(), waiting);
        outage == "hang" ? server.thaw() : server.start();
        MonitorRecorder recorder;
        recorder.start();
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(form.MediaPlayer1->Position() > waiting, 5000);
        qInfo("playing again %lld ms after the server answered", back.elapsed());
        // A recorder reaches a server just back late on a loaded machine:
        // the track, nine seconds on, is recorded until 1.5 s of it are
        // heard.
        QTRY_VERIFY_WITH_TIMEOUT(signal::audibleMs(recorder.soFar(), 0.1) > 1500, 9000);
        const QVector<float> recorded = recorder.stop();
        fixture.tick();
        QVERIFY2(fixture.boxes().errors().isEmpty(), qPrintable(fixture.boxes().errors().join('|')));
        QCOMPARE(PlayState, Playing);
        QVERIFY2(signal::audibleMs(recorded, 0.1) > 1500, qPrintable(QString::number(signal::audibleMs(recorded, 0.1))));
        QCOMPARE(signal::dominantFrequency(recorded), 440);
        fixture.click(form.SpeedButton2);
    }

    // Hundreds of transport actions at random moments on short files of
    // every kind: nothing crashes, hangs or leaks a stream, and the player
    // still plays afterwards. EZGILIK_STRESS_SEED repeats a run.
    void randomTransportStress()
    {
        const unsigned seed = qEnvironmentVariableIsSet("EZGILIK_STRESS_SEED")
                                  ? qEnvironmentVariableIntValue("EZGILIK_STRESS_SEED")
                                  : 20261216u;
        qInfo("seed %u", seed);
        const QString d = dir_.path();
        const QStringList files{
            fixtures::sineWav(d, "s1.wav", 440, 0.2),
            fixtures::sineWav(d, "s2.wav", 550, 0.0005),
            fixtures::mp3From(fixtures::sineWav(d, "s3.wav", 660, 0.3), d + "/s3.mp3"),
            fixtures::writeFile(d, "s4.mid", midibytes::simpleSong(1)),
            fixtures::writeFile(d, "s5.rmi", midibytes::rmi(midibytes::simpleSong(1))),
            d + "/missing.wav",
        };
        const int streamsBefore = sinkInputs();
        std::mt19937 random(seed);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        {
            FormFixture fixture(pulseDevices());
            TForm1& form = fixture.form();
            // The tracks are short: each opens the next ahead at once,
            // which the commands then drop at any moment.
            form.MediaPlayer1->Controller().setLooksAhead(true);
            fixture.addEntries(files);
            form.ListBox1->SetItemIndex(0);
            for (int step = 0; step < 300; ++step) {
                const int items = form.ListBox1->Items().Count();
                switch (pick(10)) {
                case 0: fixture.click(form.SpeedButton1); break;
                case 1: fixture.click(form.SpeedButton2); break;
                case 2: fixture.click(form.SpeedButton3); break;
                case 3: fixture.click(form.SpeedButton5); break;
                case 4: fixture.click(form.SpeedButton8); break;
                case 5:
                    if (items > 0)
                        fixture.doubleClickEntry(pick(items));
                    break;
                case 6:
                    if (pick(4) == 0) {
                        fixture.click(form.SpeedButton7);
                        fixture.addEntries(files);
                        form.ListBox1->SetItemIndex(pick(static_cast<int>(files.size())));
                    }
                    break;
                default: fixture.tick(); break;
                }
                QTest::qWait(pick(120));
                QVERIFY2(!QTest::currentTestFailed(), qPrintable(QString("seed %1, step %2").arg(seed).arg(step)));
            }
            fixture.click(form.SpeedButton2);
            QTRY_COMPARE(sinkInputs(), streamsBefore);

            // And it still plays: one track, heard once (no tick runs here
            // to take a track ahead, which would sound after it).
            form.MediaPlayer1->Controller().setLooksAhead(false);
            fixture.click(form.SpeedButton7);
            fixture.addEntries({fixtures::sineWav(d, "after.wav", 440, 0.5)});
            form.ListBox1->SetItemIndex(0);
            const int errorsBefore = static_cast<int>(fixture.boxes().errors().size());
            MonitorRecorder recorder;
            recorder.start();
            QTest::qWait(200);
            fixture.click(form.SpeedButton1);
            QTRY_VERIFY_WITH_TIMEOUT(form.MediaPlayer1->Position() == form.MediaPlayer1->Length(), 5000);
            QTest::qWait(200);
            const QVector<float> recorded = recorder.stop();
            QCOMPARE(fixture.boxes().errors().size(), errorsBefore);
            QVERIFY2(qAbs(signal::audibleMs(recorded, 0.1) - 500) <= 60, qPrintable(QString("seed %1").arg(seed)));
        }
        QTRY_COMPARE(sinkInputs(), streamsBefore);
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

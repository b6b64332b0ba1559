// The media layer on real decoders and a clock-paced null output: lengths,
// the run to the end, pause, and what bad input does to the program.

#include "ui/main_window/unit1.h"
#include "platform/audio/midi_decoder.h"
#include "platform/audio/output.h"
#include "platform/audio/decoder_opener.h"
#include "platform/audio/file_media_devices.h"
#include "platform/toolkit/tlistbox.h"
#include "platform/toolkit/tspeedbutton.h"
#include "playback/tmediaplayer.h"
#include "tests/support/audio_fixtures.h"
#include "tests/support/form_fixture.h"
#include "tests/support/midi_bytes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <random>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

std::unique_ptr<audio::FileMediaDevices> nullDevices(QStringList soundFonts = audio::standardSoundFontPaths())
{
    static const QTemporaryDir covers;
    return std::make_unique<audio::FileMediaDevices>(audio::createNullSink(), soundFonts,
                                                     audio::createFfmpegModuleOpener(), covers.path());
}

}  // namespace

class TstMediaDevices : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString wav_, mp3_, mp3Low_, mid_, rmi_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        wav_ = fixtures::sineWav(dir_.path(), "tone.wav", 440, 1.0);
        mp3_ = fixtures::mp3From(wav_, dir_.path() + "/tone.mp3");
        mp3Low_ = fixtures::mp3From(fixtures::sineWav(dir_.path(), "low.wav", 440, 1.0, 22050),
                                    dir_.path() + "/low.mp3");
        mid_ = fixtures::writeFile(dir_.path(), "song.mid", midibytes::simpleSong(2));
        rmi_ = fixtures::writeFile(dir_.path(), "song.rmi", midibytes::rmi(midibytes::simpleSong(2)));
    }

    void lengthsAreExact_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("ms");
        QTest::newRow("wav") << "tone.wav" << 1000;
        QTest::newRow("mp3, encoder delay and padding removed") << "tone.mp3" << 1000;
        QTest::newRow("mp3 at 22.05 kHz") << "low.mp3" << 1000;
        QTest::newRow("midi") << "song.mid" << 1000;
        QTest::newRow("rmi") << "song.rmi" << 1000;
    }
    void lengthsAreExact()
    {
        QFETCH(QString, file);
        QFETCH(int, ms);
        auto device = nullDevices()->open(dir_.path() + "/" + file);
        QCOMPARE(device->length(), std::chrono::milliseconds(ms));
        QCOMPARE(device->position(), 0ms);
    }

    // The title comes from the file's own tags: ID3 version 2 (here in
    // UTF-16), else version 1; a file without tags has none.
    void titlesComeFromTags_data()
    {
        QTest::addColumn<QStringList>("tags");  // lame's options; none: the untagged MP3
        QTest::addColumn<QString>("title");
        QTest::newRow("ID3v2, Turkish letters")
            << QStringList{"--id3v2-only", "--id3v2-utf16", "--tt", "Çiğdem Şarkısı"} << "Çiğdem Şarkısı";
        QTest::newRow("ID3v1 only") << QStringList{"--id3v1-only", "--tt", "Yagmur  "} << "Yagmur";
        // Version 1 holds 30 Latin-1 characters: here a cut, mangled copy.
        QTest::newRow("both, v2 taken")
            << QStringList{"--add-id3v2", "--id3v2-utf16", "--tt", "Uzun Bir Şarkının Adı Otuz Harften Uzun"}
            << "Uzun Bir Şarkının Adı Otuz Harften Uzun";
        QTest::newRow("artist only") << QStringList{"--ta", "Sanatçı"} << "";
        QTest::newRow("untagged") << QStringList{} << "";
    }
    void titlesComeFromTags()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, title);
        const QString path = tags.isEmpty() ? mp3_
                                            : fixtures::mp3From(wav_, dir_.path() + "/tagged.mp3", tags);
        QCOMPARE(nullDevices()->open(path)->tags().title, title);
        QCOMPARE(nullDevices()->open(wav_)->tags().title, QString());
    }

    // The stream decides the length where the header or the container says
    // otherwise: a file that gives out before the promised length ends
    // there, and one that holds more plays it all; the track ends when its
    // sound does, and its length becomes what was heard.
    void theStreamDecidesTheLength_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("ms");  // what the file holds
        const QString d = dir_.path();
        // lame's Info header promises 2.5 s; 40 % of the frames remain.
        QFile mp3(fixtures::mp3From(fixtures::sineWav(d, "long.wav", 440, 2.5), d + "/long.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray whole = mp3.readAll();
        QTest::newRow("mp3 with an Info header cut to 40 %")
            << fixtures::writeFile(d, "cut.mp3", whole.left(whole.size() * 2 / 5)) << 1000;
        // Its movie and media headers say an hour; its samples make a second.
        QFile m4a(fixtures::ffmpegFrom(wav_, d + "/second.m4a", {"-c:a", "aac", "-movflags", "+faststart"}));
        QVERIFY(m4a.open(QIODevice::ReadOnly));
        QByteArray hour = m4a.readAll();
        for (const char* box : {"mvhd", "mdhd"}) {
            const qsizetype at = hour.indexOf(box) + 4 + 4 + 8;  // version, flags, two times
            const quint32 timescale = qFromBigEndian<quint32>(hour.constData() + at);
            qToBigEndian<quint32>(timescale * 3600, hour.data() + at + 4);
        }
        QTest::newRow("m4a whose headers say an hour") << fixtures::writeFile(d, "hour.m4a", hour) << 1000;
        // FFmpeg reads this encoder's header as 1.67 s.
        const QString mpc = d + "/three.mpc";
        QProcess::execute("mpcenc", {"--silent", fixtures::sineWav(d, "three.wav", 440, 3.0), mpc});
        QTest::newRow("musepack whose header says less") << mpc << 3030;
    }
    void theStreamDecidesTheLength()
    {
        QFETCH(QString, path);
        QFETCH(int, ms);
        auto devices = nullDevices();
        auto device = devices->open(path);
        QElapsedTimer clock;
        clock.start();
        device->play();
        QTRY_VERIFY_WITH_TIMEOUT(device->mode() == audio::MediaDevice::Mode::Stopped, 5000);
        QVERIFY2(qAbs(device->length().count() - ms) <= 60, qPrintable(QString::number(device->length().count())));
        QCOMPARE(device->position(), device->length());
        QVERIFY2(clock.elapsed() < ms + 500, qPrintable(QString::number(clock.elapsed())));
    }

    // The position runs up to the length, stands still while paused, and
    // equals the length once everything has played.
    void runsToTheEndAndPauses()
    {
        auto devices = nullDevices();
        auto device = devices->open(mid_);
        device->play();
        QTest::qWait(300);
        device->pause();
        QCOMPARE(device->mode(), audio::MediaDevice::Mode::Paused);
        const auto paused = device->position();
        QVERIFY(paused > 100ms && paused < 600ms);
        QTest::qWait(300);
        QCOMPARE(device->position(), paused);
        device->resume();
        QTRY_COMPARE_WITH_TIMEOUT(device->position(), device->length(), 3000);
        QCOMPARE(device->mode(), audio::MediaDevice::Mode::Stopped);
    }

    // A large MP3 without a length header opens at once on an estimate;
    // its frames are counted in the background and the length becomes
    // exact. Here 400 copies of a VBR piece, whose first frame misleads the
    // estimate.
    void largeMp3WithoutHeaderGetsItsExactLength()
    {
        const QString unitWav = dir_.path() + "/unit.wav";
        QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", unitWav, "synth", "1", "sine", "440",
                                  "vol", "0.5", "pad", "0", "1"});
        const QString unitMp3 = dir_.path() + "/unit.mp3";
        QProcess::execute("lame", {"--quiet", "-t", "-V", "0", unitWav, unitMp3});
        QFile unit(unitMp3);
        QVERIFY(unit.open(QIODevice::ReadOnly));
        const QByteArray big = unit.readAll().repeated(400);
        const QString path = fixtures::writeFile(dir_.path(), "big.mp3", big);

        auto devices = nullDevices();
        const auto unitMs = devices->open(unitMp3)->length().count();
        const std::int64_t unitFrames = std::llround(unitMs * 44.1 / 1152) * 1152;
        const auto exact = std::chrono::milliseconds(400 * unitFrames * 1000 / 44100);
        auto device = devices->open(path);
        QVERIFY2(device->length() != exact, "the estimate was already exact: the case shows nothing");
        QTRY_COMPARE_WITH_TIMEOUT(device->length(), exact, 10000);
    }

    void missingSoundFontNamesThePackage()
    {
        try {
            nullDevices({dir_.path() + "/none.sf2"})->open(mid_);
            QFAIL("MIDI opened without a SoundFont");
        } catch (const audio::DeviceError& e) {
            QVERIFY(e.message().contains(mid_));
            QVERIFY(e.message().contains("fluid-soundfont-gm"));
        }
    }

    // Bad input through the program: one clear error box or the playable
    // part plays; the playlist stays as it was.
    void badInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");  // empty: plays
        const QByteArray mp3 = [this] {
            QFile f(mp3_);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const QByteArray wav = [this] {
            QFile f(wav_);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QByteArray lyingWav = wav;
        lyingWav[40] = '\xFF';  // the data chunk claims far more than there is
        lyingWav[41] = '\xFF';
        lyingWav[42] = '\xFF';
        const QString d = dir_.path();
        QTest::newRow("empty file") << fixtures::writeFile(d, "empty.mp3", {}) << "dosya boş";
        QTest::newRow("truncated mp3") << fixtures::writeFile(d, "cut.mp3", mp3.left(mp3.size() / 2)) << "";
        QTest::newRow("text named .mp3") << fixtures::writeFile(d, "text.mp3", "Bu bir şarkı değil.\n")
                                         << "bilinen türde bir ses dosyası değil";
        QTest::newRow("wav header lies about its size") << fixtures::writeFile(d, "lying.wav", lyingWav) << "";
        QTest::newRow("midi without tracks")
            << fixtures::writeFile(d, "empty.mid", midibytes::smf(1, 480, {})) << "MIDI dosyasında parça yok";
        QTest::newRow("midi with zero tempo")
            << fixtures::writeFile(d, "zero.mid",
                                   midibytes::smf(0, 480, {midibytes::track(midibytes::tempo(0, 0) +
                                                                            midibytes::endOfTrack(0))}))
            << "tempo sıfır";
        QTest::newRow("midi with absurd tempo")
            << fixtures::writeFile(d, "slow.mid",
                                   midibytes::smf(0, 1, {midibytes::track(midibytes::tempo(0, 0xFFFFFF) +
                                                                          midibytes::endOfTrack(0x0FFFFFFF))}))
            << "çalma süresi çok uzun";
        QTest::newRow("rmi chunk overruns the file")
            << fixtures::writeFile(d, "cut.rmi", midibytes::rmi(midibytes::simpleSong(2)).chopped(7))
            << "RIFF bölümünün boyu dosyayı aşıyor";
        const QByteArray ogg = [&] {
            QFile f(fixtures::sineWav(d, "whole.ogg", 440, 30.0));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // libsndfile opens it but cannot tell its length; FFmpeg plays
        // what there is.
        QTest::newRow("truncated ogg vorbis") << fixtures::writeFile(d, "cut.ogg", ogg.left(ogg.size() / 2)) << "";
        QTest::newRow("midi of length 0")
            << fixtures::writeFile(d, "nothing.mid",
                                   midibytes::smf(0, 480, {midibytes::track(midibytes::endOfTrack(0))}))
            << "içinde ses yok";
        const auto bytesOf = [](const QString& path) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        // The index (moov) comes last and is cut off.
        const QByteArray m4a = bytesOf(fixtures::ffmpegFrom(wav_, d + "/whole.m4a", {"-c:a", "aac"}));
        QTest::newRow("truncated m4a") << fixtures::writeFile(d, "cut.m4a", m4a.left(m4a.size() / 2)) << "bozuk";
        // Its tables declare 80 million samples: more index than one file
        // may take.
        const QString bloated = d + "/bloated.m4a";
        QProcess::execute("/usr/bin/python3", {QStringLiteral(EZGILIK_SOURCE_DIR "/tests/app/m4a_sample_table.py"),
                                               d + "/whole.m4a", bloated, "80000000"});
        QTest::newRow("m4a declaring 80 million samples") << bloated << "bozuk";
        QByteArray wma = bytesOf(fixtures::ffmpegFrom(wav_, d + "/whole.wma", {"-c:a", "wmav2"}));
        // The stream's header object no longer says what it is.
        const QByteArray streamHeader("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65", 16);
        wma.replace(wma.indexOf(streamHeader), 16, QByteArray(16, '\0'));
        QTest::newRow("wma with a broken header")
            << fixtures::writeFile(d, "broken.wma", wma) << "bilinen türde bir ses dosyası değil";
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        std::mt19937 random(7);
        for (char& byte : noise)
            byte = static_cast<char>(random());
        QTest::newRow("random bytes named .m4a")
            << fixtures::writeFile(d, "noise.m4a", noise) << "bilinen türde bir ses dosyası değil";
        QTest::newRow("a picture named .mp3")
            << fixtures::ffmpegFrom(wav_, d + "/picture.mp3",
                                    {"-f", "lavfi", "-i", "testsrc=size=64x48:duration=0.1", "-map", "1:v",
                                     "-frames:v", "1", "-c:v", "png", "-f", "image2"})
            << "bilinen türde bir ses dosyası değil";
        QTest::newRow("directory") << d << "bir dosya değil";
        const QString fifo = d + "/pipe.mp3";
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("fifo") << fifo << "bir dosya değil";
        QTest::newRow("missing file") << d + "/gone.wav" << "bulunamadı";
        // The system would take the name up to the NUL: another file, or
        // another album's track.
        QTest::newRow("a NUL in the name") << wav_ + QChar(0) + ".mp3" << "NUL";
        fixtures::writeFile(d, "album.cue",
                            "FILE \"" + QFileInfo(wav_).fileName().toUtf8() +
                                "\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:00:10\n");
        QTest::newRow("a NUL after an album track's number") << d + "/album.cue#2" + QChar(0) + "9" << "NUL";
    }
    void badInput()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);

        FormFixture fixture(nullDevices());
        const QStringList playlist{file, wav_};
        fixture.addEntries(playlist);
        fixture.form().ListBox1->SetItemIndex(0);
        fixture.tick();
        QElapsedTimer clock;
        clock.start();
        fixture.click(fixture.form().SpeedButton1);
        QVERIFY2(clock.elapsed() < 2000, "opening took too long");
        fixture.tick();
        fixture.tick();

        QCOMPARE(fixture.entries(), playlist);
        if (error.isEmpty()) {
            QVERIFY2(fixture.boxes().errors().isEmpty(), qPrintable(fixture.boxes().errors().join('|')));
            QVERIFY(fixture.form().MediaPlayer1->Length() > 0);
        } else {
            QCOMPARE(fixture.boxes().errors().size(), 1);
            const QString shown = fixture.boxes().errors().first();
            QVERIFY2(shown.contains(error), qPrintable(shown));
            QVERIFY2(shown.contains(QString(file).replace(QChar(0), QLatin1String("\\0"))), qPrintable(shown));
            QCOMPARE(PlayState, Stopped);
        }
    }
};

QTEST_MAIN(TstMediaDevices)
#include "tst_media_devices.moc"

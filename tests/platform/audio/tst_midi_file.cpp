#include "platform/audio/midi_file.h"
#include "tests/support/midi_bytes.h"

#include <QTest>

using namespace midibytes;

class TstMidiFile : public QObject {
    Q_OBJECT

private slots:
    // Lengths through the tempo map: the last event of any track counts,
    // End-of-Track included.
    void length_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("ms");
        QTest::newRow("format 0, default tempo") << smf(0, 480, {track(note(0, 60, 960) + endOfTrack(0))}) << 1 << 1000;
        QTest::newRow("end of track after the last note")
            << smf(0, 480, {track(note(0, 60, 480) + endOfTrack(480))}) << 1 << 1000;
        QTest::newRow("tempo change half-way")  // 1 beat at 120 bpm, 1 beat at 60 bpm
            << smf(0, 96, {track(tempo(0, 500000) + tempo(96, 1000000) + endOfTrack(96))}) << 1 << 1500;
        QTest::newRow("format 1, tempo track shorter than the notes")
            << smf(1, 480, {track(tempo(0, 250000) + endOfTrack(0)), track(note(0, 60, 1920) + endOfTrack(0))}) << 2
            << 1000;
        QTest::newRow("SMPTE 25 fps, 40 ticks per frame")
            << smf(0, static_cast<std::uint16_t>((0x100 - 25) << 8 | 40), {track(endOfTrack(2000))}) << 1 << 2000;
        QTest::newRow("RMI with a LIST chunk first") << rmi(simpleSong(4)) << 1 << 2000;
        QTest::newRow("unknown chunk skipped")
            << smf(0, 480, {"XTRA" + QByteArray("\0\0\0\2ab", 6), track(note(0, 60, 480) + endOfTrack(0))}) << 1
            << 500;
    }
    void length()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tracks);
        QFETCH(int, ms);
        const audio::MidiFile midi = audio::readMidiFile(bytes);
        QCOMPARE(midi.trackCount, tracks);
        QCOMPARE(midi.length.count(), ms);
        QVERIFY(midi.smf.startsWith("MThd"));
        QVERIFY(audio::looksLikeMidi(bytes));
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        const QByteArray song = simpleSong(2);
        QTest::newRow("no tracks") << smf(1, 480, {}) << "MIDI dosyasında parça yok";
        QTest::newRow("zero tempo") << smf(0, 480, {track(tempo(0, 0) + endOfTrack(0))}) << "tempo sıfır";
        QTest::newRow("absurd tempo and delta")
            << smf(0, 1, {track(tempo(0, 0xFFFFFF) + endOfTrack(0x0FFFFFFF))}) << "çalma süresi çok uzun";
        QTest::newRow("zero division") << smf(0, 0, {track(endOfTrack(10))}) << "geçersiz zaman bölümü";
        QTest::newRow("track overruns the file") << song.left(song.size() - 3) << "parça dosyadan uzun";
        QTest::newRow("RMI chunk overruns the file") << rmi(song).chopped(5) << "RIFF bölümünün boyu dosyayı aşıyor";
        QTest::newRow("RMI without data") << QByteArray("RIFF\4\0\0\0RMID", 12) << "RMI dosyasında MIDI verisi yok";
        QTest::newRow("truncated event") << smf(0, 480, {track(QByteArray("\x00\x90\x3C", 3))})
                                         << "dosya beklenenden kısa";
        QTest::newRow("running status without status")
            << smf(0, 480, {track(QByteArray("\x00\x3C\x40", 3))}) << "geçersiz MIDI olayı";
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        try {
            audio::readMidiFile(bytes);
            QFAIL("a damaged file was accepted");
        } catch (const audio::MidiFormatError& e) {
            QCOMPARE(e.cause(), cause);
        }
    }
};

QTEST_MAIN(TstMidiFile)
#include "tst_midi_file.moc"

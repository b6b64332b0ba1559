/*
 * Feeds byte strings built by the midibytes helpers to audio::readMidiFile and checks what comes
 * back: title, track count, length, the rewritten single-track file, or the cause of a
 * MidiFormatError. Each slot ending in _data fills a table, and QtTest runs the slot of the same
 * name once per row. The length rows also send the rewritten file through the reader a second
 * time. No state passes between the slots.
 */
#include "platform/audio/midi_file.h"
#include "tests/support/midi_bytes.h"

#include <QTest>

using namespace midibytes;

class TstMidiFile : public QObject {
    Q_OBJECT

private slots:
    // The song's name is the first track's name event at its start, in
    // UTF-8 or, as older sequencers wrote it, Latin-1.
    void songName_data()
    {
        using namespace midibytes;
        // Delta and text length go out as one byte each, which a variable-length number allows
        // only up to 127. The length counts bytes, not characters: "Çiğdem Şarkısı" has 14
        // characters but 19 bytes.
        const auto name = [](std::uint32_t delta, const QByteArray& text) {
            return QByteArray(1, char(delta)) + "\xFF\x03" + char(text.size()) + text;
        };
        const QByteArray song = note(0, 60, 480) + endOfTrack(0);
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("UTF-8") << smf(0, 480, {track(name(0, "Çiğdem Şarkısı") + song)}) << "Çiğdem Şarkısı";
        // E9 opens a three-byte sequence in UTF-8 and a space cannot continue it, so these bytes
        // are not valid UTF-8 and must be taken as Latin-1. The expected title has lost the
        // trailing space.
        QTest::newRow("Latin-1") << smf(0, 480, {track(name(0, "Caf\xE9 ") + song)}) << "Café";
        QTest::newRow("after a tempo") << smf(0, 480, {track(tempo(0, 500000) + name(0, "Ad") + song)}) << "Ad";
        QTest::newRow("later than the start") << smf(0, 480, {track(name(10, "Geç") + song)}) << "";
        QTest::newRow("second track only")
            << smf(1, 480, {track(tempo(0, 500000) + endOfTrack(0)), track(name(0, "Piyano") + song)}) << "";
    }
    void songName()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, title);
        QCOMPARE(audio::readMidiFile(file).title, title);
    }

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
        // The tempo track ends at tick 0, yet its tempo governs the other track: 1920 / 480 = 4
        // beats of 250 ms.
        QTest::newRow("format 1, tempo track shorter than the notes")
            << smf(1, 480, {track(tempo(0, 250000) + endOfTrack(0)), track(note(0, 60, 1920) + endOfTrack(0))}) << 2
            << 1000;
        // The high byte of an SMPTE division is the negated frame rate, 0x100 - 25 = 0xE7. 25
        // frames of 40 ticks make 1000 ticks a second, so 2000 ticks last 2000 ms.
        QTest::newRow("SMPTE 25 fps, 40 ticks per frame")
            << smf(0, static_cast<std::uint16_t>((0x100 - 25) << 8 | 40), {track(endOfTrack(2000))}) << 1 << 2000;
        QTest::newRow("RMI with a LIST chunk first") << rmi(simpleSong(4)) << 1 << 2000;
        // The explicit size 6 keeps the zero bytes of the chunk's length, at which a plain literal
        // would end. The chunk must not add to the track count.
        QTest::newRow("unknown chunk skipped")
            << smf(0, 480, {"XTRA" + QByteArray("\0\0\0\2ab", 6), track(note(0, 60, 480) + endOfTrack(0))}) << 1
            << 500;
        QList<QByteArray> many;
        for (int i = 0; i < 130; ++i)
            many << track(note(0, static_cast<std::uint8_t>(40 + i % 40), 480) + endOfTrack(0));
        QTest::newRow("130 tracks") << smf(1, 480, many) << 130 << 500;
        // This second track has no End-of-Track, so its length comes from the note's end at tick
        // 960. Byte 11, changed below, is the low byte of the header's track count; the result
        // counts the two tracks actually present.
        QByteArray wrongCount = smf(1, 480, {track(tempo(0, 500000) + endOfTrack(0)), track(note(0, 60, 960))});
        wrongCount[11] = 5;  // the header claims five tracks
        QTest::newRow("header track count differs") << wrongCount << 2 << 1000;
    }
    void length()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tracks);
        QFETCH(int, ms);
        const audio::MidiFile midi = audio::readMidiFile(bytes);
        QCOMPARE(midi.trackCount, tracks);
        QCOMPARE(midi.length.count(), ms);
        QVERIFY(audio::looksLikeMidi(bytes));
        // The synthesizer gets one clean track that reads back the same.
        QVERIFY(midi.smf.startsWith(QByteArray("MThd\0\0\0\6\0\0\0\1", 12)));
        const audio::MidiFile again = audio::readMidiFile(midi.smf);
        QCOMPARE(again.trackCount, 1);
        QCOMPARE(again.length.count(), ms);
        QCOMPARE(again.smf, midi.smf);
    }

    // Tracks merge in time order, the earlier track first at equal times;
    // running status is written out, and one End-of-Track ends the file at
    // the latest track's end.
    void tracksMergeInTimeOrder()
    {
        // The second event leaves out its 0x90 status and ends the note by velocity 0. Note at
        // tick 0, release at 96, end at 96 + 32 = 128.
        const QByteArray first = QByteArray("\x00\x90\x3C\x40" "\x60\x3C\x00", 7) + endOfTrack(0x20);
        // Both events fall on tick 96, level with the first track's release; the end is at 96 + 64
        // = 160, later than 128.
        const QByteArray second = QByteArray("\x60\xC1\x05" "\x00\x91\x40\x40", 7) + endOfTrack(0x40);
        const audio::MidiFile midi = audio::readMidiFile(smf(1, 96, {track(first), track(second)}));
        const QByteArray events("\x00\x90\x3C\x40"   // tick 0
                                "\x60\x90\x3C\x00"   // tick 96, running status written out
                                "\x00\xC1\x05"        // tick 96, the second track after the first
                                "\x00\x91\x40\x40"
                                "\x40\xFF\x2F\x00",  // tick 160: the later track's end
                                19);
        // The track length 0x13 is the 19 bytes of events and must change with them. 22 is the
        // 14-byte header plus the 8 bytes that open the track.
        QCOMPARE(midi.smf, QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\x13", 22) + events);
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
        // The chunk length is right here; the note event itself stops before its velocity byte.
        QTest::newRow("truncated event") << smf(0, 480, {track(QByteArray("\x00\x90\x3C", 3))})
                                         << "dosya beklenenden kısa";
        QTest::newRow("running status without status")
            << smf(0, 480, {track(QByteArray("\x00\x3C\x40", 3))}) << "geçersiz MIDI olayı";
        QTest::newRow("nothing to play") << smf(0, 480, {track(endOfTrack(0))}) << "içinde ses yok";
        // 30,000 notes at one tick: seconds of work for a synthesizer.
        QTest::newRow("events too dense")
            << smf(0, 480, {track(QByteArray("\x00\x90\x3C\x40", 4) + QByteArray("\x00\x3C\x40", 3).repeated(30000) +
                                  endOfTrack(480))})
            << "olaylar çalınamayacak kadar sık";
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        try {
            // Only MidiFormatError is caught below. Causes are compared as whole strings, so
            // rewording a message means changing its row too.
            audio::readMidiFile(bytes);
            QFAIL("a damaged file was accepted");
        } catch (const audio::MidiFormatError& e) {
            QCOMPARE(e.cause(), cause);
        }
    }
};

QTEST_MAIN(TstMidiFile)
#include "tst_midi_file.moc"

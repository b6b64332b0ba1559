// The CUE sheets kept inside an album's file, read from its tags alone:
// what rippers write, and the short or lying blocks a damaged file holds.

#include "platform/cue/album_tracks.h"
#include "platform/cue/embedded_sheet.h"
#include "tests/support/audio_fixtures.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QByteArray kSheet = "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n";

QByteArray le32(quint32 value)
{
    // After the swap the value's bytes in memory are in little-endian order on any host: 1000
    // gives E8 03 00 00.
    value = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), 4);
}

// A Vorbis comment block: vendor, count, then each comment.
QByteArray vorbisComment(const QList<QByteArray>& comments)
{
    QByteArray block = le32(4) + "test" + le32(static_cast<quint32>(comments.size()));
    for (const QByteArray& comment : comments)
        block += le32(static_cast<quint32>(comment.size())) + comment;
    return block;
}

// One Ogg page of stream 1 holding whole packets (each under 255 bytes
// or laced in 255s); the reader does not check the page's checksum.
QByteArray oggPage(const QList<QByteArray>& packets, quint32 sequence)
{
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray& packet : packets) {
        // A packet ends at the first lacing byte below 255, so one of exactly 255 bytes is laced
        // FF 00 and one of 300 bytes FF 2D. The closing byte is therefore added even when nothing
        // is left.
        qsizetype left = packet.size();
        for (; left >= 255; left -= 255)
            lacing += '\xFF';
        lacing += static_cast<char>(left);
        body += packet;
    }
    QByteArray page("OggS\0\0", 6);
    page += QByteArray(8, '\0') + le32(1) + le32(sequence) + le32(0);
    // The segment count is one byte, so a page can take at most 255 lacing bytes.
    page += static_cast<char>(lacing.size()) + lacing + body;
    return page;
}

QByteArray flacWith(const QByteArray& commentBlock)
{
    QByteArray streamInfo(34, '\0');
    QByteArray file = "fLaC";
    file += QByteArray("\x00\x00\x00\x22", 4) + streamInfo;
    const auto size = static_cast<quint32>(commentBlock.size());
    file += static_cast<char>(0x84);  // the last block: a Vorbis comment
    // FLAC block lengths are 24-bit big-endian, unlike those inside the comment block: 1000 is 00
    // 03 E8. The QByteArray wrappers matter, since char + char would add the numbers instead of
    // joining the bytes.
    file += static_cast<char>(size >> 16) + QByteArray(1, static_cast<char>(size >> 8)) +
            QByteArray(1, static_cast<char>(size));
    return file + commentBlock;
}

QByteArray be64(quint64 value)
{
    value = qToBigEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

// FLAC's own CUESHEET block, as `flac --cuesheet` writes it for a CD: a
// track at each offset (in samples), each with its index 1, then the
// lead-out.
QByteArray cuesheetBlock(const QList<quint64>& offsets, quint64 leadOut)
{
    QByteArray block = QByteArray(128, '\0') + be64(88200) + '\x80' + QByteArray(258, '\0');
    block += static_cast<char>(offsets.size() + 1);
    auto track = [&](quint64 offset, int number, bool indexed) {
        block += be64(offset) + static_cast<char>(number) + QByteArray(12, '\0') + '\0' + QByteArray(13, '\0');
        block += static_cast<char>(indexed ? 1 : 0);
        if (indexed)
            block += be64(0) + '\x01' + QByteArray(3, '\0');
    };
    for (qsizetype i = 0; i < offsets.size(); ++i)
        track(offsets[i], static_cast<int>(i + 1), true);
    track(leadOut, 170, false);
    return block;
}

// A FLAC file's header blocks at 44.1 kHz: STREAMINFO, then `blocks` (type
// and contents), the last marked so.
QByteArray flacWithBlocks(const QList<std::pair<int, QByteArray>>& blocks)
{
    QByteArray streamInfo(34, '\0');
    streamInfo[10] = static_cast<char>(44100 >> 12);
    streamInfo[11] = static_cast<char>((44100 >> 4) & 0xFF);
    streamInfo[12] = static_cast<char>((44100 & 0x0F) << 4);
    QByteArray file = "fLaC" + QByteArray("\x00\x00\x00\x22", 4) + streamInfo;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const auto& [type, body] = blocks[i];
        const auto size = static_cast<quint32>(body.size());
        file += static_cast<char>(type | (i == blocks.size() - 1 ? 0x80 : 0));
        file += static_cast<char>(size >> 16);
        file += static_cast<char>(size >> 8);
        file += static_cast<char>(size);
        file += body;
    }
    return file;
}

QByteArray apeWith(const QByteArray& key, const QByteArray& value)
{
    const QByteArray item = le32(static_cast<quint32>(value.size())) + le32(0) + key + '\0' + value;
    // The size field counts the item and this 32-byte footer, but not the 64 bytes before them.
    QByteArray footer = "APETAGEX" + le32(2000) + le32(static_cast<quint32>(item.size() + 32)) + le32(1) +
                        le32(0) + QByteArray(8, '\0');
    // The item starts at offset 64. The row with the overlong item overwrites its length there, so
    // this padding and that offset must change together.
    return QByteArray(64, '\0') + item + footer;
}

}  // namespace

class TstEmbeddedSheet : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void sheetsAreFoundWhereRippersPutThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("sheet");
        const QByteArray comment = vorbisComment({"TITLE=Konser", "CUESHEET=" + kSheet});
        QTest::newRow("FLAC") << "a.flac" << flacWith(comment) << kSheet;
        QTest::newRow("Ogg Vorbis")
            << "a.ogg" << oggPage({"\x01vorbis" + QByteArray(23, '\0')}, 0) + oggPage({"\x03vorbis" + comment}, 1)
            << kSheet;
        QTest::newRow("Opus") << "a.opus" << oggPage({"OpusHead" + QByteArray(11, '\0'), "OpusTags" + comment}, 0)
                              << kSheet;
        QTest::newRow("APE tag") << "a.ape" << apeWith("Cuesheet", kSheet) << kSheet;
        // 66444 samples are 113 frames of 1/75 s: 1 s and 38 frames.
        const QByteArray block = cuesheetBlock({0, 66444}, 132300);
        QTest::newRow("FLAC's own CUESHEET block")
            << "blok.flac" << flacWithBlocks({{5, block}})
            << QByteArray("FILE \"\" WAVE\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                          "  TRACK 02 AUDIO\r\n    INDEX 01 00:01:38\r\n");
        QTest::newRow("FLAC: a CUESHEET comment names the tracks, before the block")
            << "both.flac" << flacWithBlocks({{5, block}, {4, comment}}) << kSheet;
        QTest::newRow("FLAC: a CUESHEET block shorter than its tracks")
            << "short.flac" << flacWithBlocks({{5, block.first(block.size() - 20)}}) << QByteArray();
        // Damaged: nothing is read past a block's end.
        for (int size = 1; size <= 3; ++size)
            QTest::addRow("Ogg: a FLAC packet of %d bytes", size)
                << "short.oga" << oggPage({"\x7F" "FLAC", QByteArray(size, '\x04')}, 0) << QByteArray();
        QTest::newRow("FLAC: a comment longer than its block")
            << "lying.flac" << flacWith(le32(4) + "test" + le32(1) + le32(1000) + "CUESHEET=x") << QByteArray();
        QTest::newRow("APE: an item longer than the tag")
            << "lying.ape" << apeWith("CUESHEET", kSheet).replace(64, 4, le32(100000)) << QByteArray();
    }
    void sheetsAreFoundWhereRippersPutThem()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, sheet);
        QCOMPARE(cue::embeddedSheet(fixtures::writeFile(dir_.path(), name, bytes)), sheet);
    }

    // The tracks of FLAC's own block are the file's album tracks, with no
    // title of their own, each from its exact sample.
    void aCuesheetBlockMakesTheFilesTracks()
    {
        const QString path = fixtures::writeFile(dir_.path(), "Konser.flac",
                                                 flacWithBlocks({{5, cuesheetBlock({0, 66444}, 132300)}}));
        const std::optional<cue::AlbumTrack> second = cue::findAlbumTrack(path + "#2");
        QVERIFY(second);
        QCOMPARE(second->file, path);
        QCOMPARE(second->sheet.tracks.size(), 2);
        QVERIFY(second->sheet.tracks[1].title.isEmpty());
        QCOMPARE(cue::startFrame(second->sheet.tracks[1], 44100), 66444);
    }
};

QTEST_MAIN(TstEmbeddedSheet)
#include "tst_embedded_sheet.moc"

/*
 * Finds the CUE sheet kept in an audio file's own tags and returns its bytes, empty when there is
 * none. embeddedSheet picks a reader by the file's first four bytes: fromFlac walks the metadata
 * blocks, fromOgg puts the comment packet together from pages, and fromApe looks at the file's
 * end. The first two hand their comment block to fromVorbisComment. Lengths read from the file are
 * compared with the bytes left before a pointer moves by them, a rule to keep in changes here.
 */
#include "platform/cue/embedded_sheet.h"

#include "platform/cue/tag_file.h"

#include <QFileInfo>


namespace cue {
namespace {

// The most of a file's tags read for a sheet; pictures may come first.
constexpr qint64 kMaxTagBytes = 16 << 20;

quint32 le32(const char* p)
{
    // Plain char may be signed, which would spread the sign of bytes above 127 over the result.
    // The top byte is widened first because shifting it by 24 as an int could overflow.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}

// A Vorbis comment block's CUESHEET value.
QByteArray fromVorbisComment(const QByteArray& block)
{
    const char* p = block.constData();
    const char* const end = p + block.size();
    if (end - p < 4)
        return {};
    const quint32 vendor = le32(p);
    // Compared with what is left, instead of adding to `p` first, so that no pointer past the
    // block is ever formed.
    if (vendor > static_cast<quint64>(end - p - 4))
        return {};
    p += 4 + vendor;
    if (end - p < 4)
        return {};
    quint32 count = le32(p);
    p += 4;
    // The count is the file's claim and may exceed what the block holds, so the bytes left end the
    // loop as well.
    while (count-- > 0 && end - p >= 4) {
        const quint32 length = le32(p);
        p += 4;
        if (length > static_cast<quint64>(end - p))
            break;
        const QByteArrayView comment(p, length);
        p += length;
        // More than 9 bytes: a "CUESHEET=" with nothing after it is passed over, and a later one
        // may still be found.
        if (comment.size() > 9 && comment.first(9).compare("CUESHEET=", Qt::CaseInsensitive) == 0)
            return comment.sliced(9).toByteArray();
    }
    return {};
}

quint64 be64(const unsigned char* p)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

// FLAC's own CUESHEET block (what `flac --cuesheet` writes) as a sheet: each
// track's first index, in the sheet's frames of 1/75 s at the stream's
// `rate`. It carries no titles. Empty when the block is damaged.
QByteArray fromCuesheetBlock(const QByteArray& block, quint32 rate)
{
    // Catalogue number, lead-in, flags and reserved bytes, then the count.
    constexpr qsizetype kHeader = 128 + 8 + 1 + 258 + 1;
    // The track's offset, its number (byte 8), ISRC, flags, reserved bytes and last the count of
    // its indices: 36 bytes, with the indices right behind.
    constexpr qsizetype kTrack = 8 + 1 + 12 + 1 + 13 + 1;
    constexpr qsizetype kIndex = 8 + 1 + 3;
    if (rate == 0 || block.size() < kHeader)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
    const int tracks = p[kHeader - 1];
    // The block names no file. The empty name does no harm, as sheetOf sets the tracks' file to
    // the holder.
    QByteArray sheet = "FILE \"\" WAVE\r\n";
    int written = 0;
    qsizetype at = kHeader;
    for (int t = 0; t < tracks; ++t) {
        if (block.size() - at < kTrack)
            return {};
        const quint64 offset = be64(p + at);
        const int number = p[at + 8];
        const int indices = p[at + kTrack - 1];
        at += kTrack;
        if (block.size() - at < indices * kIndex)
            return {};
        // The step of `at` belongs to the loop head, so that the continue below moves on to the
        // next index too.
        for (int i = 0; i < indices; ++i, at += kIndex) {
            // The lead-out (170 on a CD, 255 otherwise) has no index; a
            // track starts at its index 1.
            if (p[at + 8] != 1 || number < 1 || number > 99)
                continue;
            // An index offset counts from its track's offset, and that one from the start of the
            // stream.
            const quint64 samples = offset + be64(p + at);
            // A start more than 24 hours in is taken as damage. The bound also keeps samples * 75
            // far within 64 bits.
            if (samples > quint64(24) * 3600 * rate)
                return {};
            // Half the rate is added to round to the nearest: 9062256 samples at 44100 give 15412,
            // written as 03:25:37, which cdFrames reads back as 15412.
            const quint64 frames = (samples * 75 + rate / 2) / rate;
            sheet += QStringLiteral("  TRACK %1 AUDIO\r\n    INDEX 01 %2:%3:%4\r\n")
                         .arg(number, 2, 10, QChar('0'))
                         .arg(frames / 75 / 60, 2, 10, QChar('0'))
                         .arg(frames / 75 % 60, 2, 10, QChar('0'))
                         .arg(frames % 75, 2, 10, QChar('0'))
                         .toLatin1();
            ++written;
        }
    }
    return written > 0 ? sheet : QByteArray();
}

// A FLAC file's sheet: its CUESHEET comment, which names the tracks, else
// its own CUESHEET block.
QByteArray fromFlac(const TagFile& file)
{
    // The blocks begin after the four bytes "fLaC" that embeddedSheet has matched.
    qint64 offset = 4;
    quint32 rate = 0;
    QByteArray fromBlock;
    while (offset + 4 <= file.size() && offset < kMaxTagBytes) {
        const QByteArray header = file.read(offset, 4);
        if (header.size() < 4)
            break;
        const auto* h = reinterpret_cast<const unsigned char*>(header.constData());
        // A block header is one byte of type, with the top bit set on the last block, then a
        // big-endian length of 24 bits that leaves the header out.
        const qint64 length = (h[1] << 16) | (h[2] << 8) | h[3];
        const int type = h[0] & 0x7F;
        if (type == 0) {
            // STREAMINFO: the sample rate in the 20 bits from byte 10.
            const QByteArray info = file.read(offset + 4, 13);
            if (info.size() == 13) {
                const auto* i = reinterpret_cast<const unsigned char*>(info.constData());
                // The bytes 0A C4 4x give 0xA000 | 0xC40 | 4 = 44100; the low half of the third
                // byte belongs to the next field.
                rate = quint32(i[10]) << 12 | quint32(i[11]) << 4 | i[12] >> 4;
            }
        } else if (type == 4) {
            if (QByteArray sheet = fromVorbisComment(file.read(offset + 4, length)); !sheet.isEmpty())
                return sheet;
        } else if (type == 5 && fromBlock.isEmpty()) {
            // Kept, not returned, as a comment block with a sheet may still follow. The rate comes
            // from STREAMINFO, which FLAC puts first; with a rate of 0 the block gives nothing.
            fromBlock = fromCuesheetBlock(file.read(offset + 4, length), rate);
        }
        if (h[0] & 0x80)
            break;
        offset += 4 + length;
    }
    return fromBlock;
}

// The second packet of the file's first Ogg stream: its comments.
QByteArray fromOgg(const TagFile& file)
{
    // `packet` and `packets` live across pages, because a comment packet with a long sheet or a
    // picture can span many of them.
    QByteArray packet;
    int packets = 0;
    qint64 offset = 0;
    quint32 serial = 0;
    while (offset + 27 <= file.size() && offset < kMaxTagBytes) {
        const QByteArray header = file.read(offset, 27);
        if (header.size() < 27 || !header.startsWith("OggS"))
            break;
        const auto segments = static_cast<unsigned char>(header[26]);
        const QByteArray table = file.read(offset + 27, segments);
        if (table.size() < segments)
            break;
        const quint32 pageSerial = le32(header.constData() + 14);
        // The first page fixes the stream; pages of other streams are stepped over by their size
        // but not counted or collected.
        if (offset == 0)
            serial = pageSerial;
        qint64 body = offset + 27 + segments;
        for (int i = 0; i < segments; ++i) {
            const auto lace = static_cast<unsigned char>(table[i]);
            if (pageSerial == serial && packets == 1)
                packet += file.read(body, lace);
            body += lace;
            // A segment of 255 bytes means the packet goes on, a shorter one ends it: 600 bytes
            // are laced as 255, 255, 90, and 510 bytes as 255, 255, 0.
            if (lace < 255 && pageSerial == serial && ++packets == 2) {
                // What is cut off in each case is the codec's own mark, so that the block starts
                // at the vendor length fromVorbisComment expects.
                if (packet.startsWith("\x03vorbis"))
                    return fromVorbisComment(packet.sliced(7));
                if (packet.startsWith("OpusTags"))
                    return fromVorbisComment(packet.sliced(8));
                if (packet.size() >= 4 && (packet[0] & 0x7F) == 4)  // FLAC in Ogg
                    return fromVorbisComment(packet.sliced(4));
                return {};
            }
        }
        offset = body;
    }
    return {};
}

// An APE tag's CUESHEET item; the tag ends the file, or comes before an
// ID3v1 tag.
QByteArray fromApe(const TagFile& file)
{
    // An ID3v1 tag is 128 bytes long, so the footer is looked for at the very end and then 128
    // bytes before it.
    for (const qint64 tail : {qint64(0), qint64(128)}) {
        const qint64 footerAt = file.size() - tail - 32;
        const QByteArray footer = file.read(footerAt, 32);
        if (footer.size() < 32 || !footer.startsWith("APETAGEX"))
            continue;
        const qint64 size = le32(footer.constData() + 12);  // items and footer
        const quint32 count = le32(footer.constData() + 16);
        // The items lie right before the footer: with the footer at 1000 and a size of 232 they
        // are the 200 bytes from 800. A size above footerAt + 32 would start them before the file.
        if (size < 32 || size > kMaxTagBytes || size > footerAt + 32)
            return {};
        const QByteArray items = file.read(footerAt + 32 - size, size - 32);
        const char* p = items.constData();
        const char* const end = p + items.size();
        for (quint32 i = 0; i < count && end - p >= 8; ++i) {
            // An item is its value's length, four bytes of flags, the key with a closing zero
            // byte, then the value.
            const quint32 length = le32(p);
            p += 8;
            const char* key = p;
            while (p < end && *p)
                ++p;
            // The 1 stands for the key's zero byte, which the length does not count.
            if (p >= end || length > static_cast<quint64>(end - p - 1))
                return {};
            const QByteArrayView name(key, p - key);
            ++p;
            if (name.compare("CUESHEET", Qt::CaseInsensitive) == 0)
                return QByteArray(p, length);
            p += length;
        }
        // A tag without the item ends the search; the other place is not tried.
        return {};
    }
    return {};
}

}  // namespace

bool mayKeepSheet(const QString& path)
{
    // Goes by the suffix alone, so that sheetOf can turn other files away without opening them.
    static const QStringList suffixes{QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
                                      QStringLiteral("opus"), QStringLiteral("ape"), QStringLiteral("wv"),
                                      QStringLiteral("mpc"),  QStringLiteral("tta")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QByteArray embeddedSheet(const QString& path)
{
    const TagFile file(path);
    const QByteArray head = file.read(0, 4);
    if (head == "fLaC")
        return fromFlac(file);
    if (head == "OggS")
        return fromOgg(file);
    // Whatever has neither mark is tried for an APE tag, whatever its suffix.
    return fromApe(file);
}

}  // namespace cue

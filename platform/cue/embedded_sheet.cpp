/*
 * Finds the CUE sheet kept in an audio file's tags and returns its raw bytes, empty when there is
 * none. embeddedSheet picks the reader by the file's first four bytes, not by its suffix. FLAC and
 * Ogg files are walked block by block or page by page up to the comments, which share one parser;
 * other files are searched for an APE tag at their end. Lengths read from the file are checked
 * against the bytes at hand before a pointer moves by them.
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
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The top byte is cast first: shifted by 24 as an int, a value of 128 or more would reach the
    // sign bit.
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
    if (vendor > static_cast<quint64>(end - p - 4))
        return {};
    p += 4 + vendor;
    if (end - p < 4)
        return {};
    quint32 count = le32(p);
    p += 4;
    // The count is only an upper limit; running out of bytes ends the loop too.
    while (count-- > 0 && end - p >= 4) {
        const quint32 length = le32(p);
        p += 4;
        if (length > static_cast<quint64>(end - p))
            break;
        const QByteArrayView comment(p, length);
        p += length;
        if (comment.size() > 9 && comment.first(9).compare("CUESHEET=", Qt::CaseInsensitive) == 0)
            return comment.sliced(9).toByteArray();
    }
    return {};
}

QByteArray fromFlac(const TagFile& file)
{
    // Blocks start after the 4-byte "fLaC" mark. Each has a header of 4 bytes: a last-block flag
    // and a 7-bit type, then the length in 24 bits, high byte first, so 00 01 2C is 300.
    qint64 offset = 4;
    while (offset + 4 <= file.size() && offset < kMaxTagBytes) {
        const QByteArray header = file.read(offset, 4);
        if (header.size() < 4)
            break;
        const auto* h = reinterpret_cast<const unsigned char*>(header.constData());
        const qint64 length = (h[1] << 16) | (h[2] << 8) | h[3];
        if ((h[0] & 0x7F) == 4)
            return fromVorbisComment(file.read(offset + 4, length));
        // Tested after the type, since the comment block may itself be the last.
        if (h[0] & 0x80)
            break;
        offset += 4 + length;
    }
    return {};
}

// The second packet of the file's first Ogg stream: its comments.
QByteArray fromOgg(const TagFile& file)
{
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
        if (offset == 0)
            serial = pageSerial;
        qint64 body = offset + 27 + segments;
        // A packet is cut into segments of 255 bytes and ends at the first shorter one: 600 bytes
        // are laced 255, 255, 90, and 510 bytes 255, 255, 0. One that ends its page on 255 goes on
        // in the stream's next page, so the packet and the count outlive the page loop.
        for (int i = 0; i < segments; ++i) {
            const auto lace = static_cast<unsigned char>(table[i]);
            if (pageSerial == serial && packets == 1)
                packet += file.read(body, lace);
            // Moves on for other streams' segments as well, so that the offset lands on the next
            // page.
            body += lace;
            if (lace < 255 && pageSerial == serial && ++packets == 2) {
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
    // 128 bytes is the size of an ID3v1 tag.
    for (const qint64 tail : {qint64(0), qint64(128)}) {
        const qint64 footerAt = file.size() - tail - 32;
        const QByteArray footer = file.read(footerAt, 32);
        if (footer.size() < 32 || !footer.startsWith("APETAGEX"))
            continue;
        const qint64 size = le32(footer.constData() + 12);  // items and footer
        const quint32 count = le32(footer.constData() + 16);
        if (size < 32 || size > kMaxTagBytes || size > footerAt + 32)
            return {};
        // The size counts the footer but no header, so the items end where the footer starts: a
        // size of 500 means 468 bytes before it.
        const QByteArray items = file.read(footerAt + 32 - size, size - 32);
        const char* p = items.constData();
        const char* const end = p + items.size();
        // An item is its value's length, 4 bytes of flags passed over here, a key ended by a zero
        // byte, then the value.
        for (quint32 i = 0; i < count && end - p >= 8; ++i) {
            const quint32 length = le32(p);
            p += 8;
            const char* key = p;
            while (p < end && *p)
                ++p;
            if (p >= end || length > static_cast<quint64>(end - p - 1))
                return {};
            const QByteArrayView name(key, p - key);
            ++p;
            if (name.compare("CUESHEET", Qt::CaseInsensitive) == 0)
                return QByteArray(p, length);
            p += length;
        }
        return {};
    }
    return {};
}

}  // namespace

// Goes by the suffix alone, without opening the file.
bool mayKeepSheet(const QString& path)
{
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
    return fromApe(file);
}

}  // namespace cue

// Other players' list readers on arbitrary bytes: the first byte picks the
// kind, the rest is the list. Every entry read is an absolute, clean path,
// and an M3U8 written of them reads back the same.

#include "platform/toolkit/errors.h"
#include "playlist/foreign_playlists.h"

#include <QDir>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kinds[] = {"/l/a.m3u", "/l/a.m3u8", "/l/a.pls", "/l/a.xspf"};
    const QString list = QString::fromLatin1(kinds[data[0] % 4]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QStringList entries;
    try {
        entries = decodeForeignPlaylist(list, bytes, QStringLiteral("/l")).entries;
    } catch (const EStreamError&) {
        return 0;  // an XSPF that is not XML
    }
    QStringList plain;
    for (const QString& entry : entries) {
        if (!entry.startsWith(u'/') || QDir::cleanPath(entry) != entry)
            std::abort();
        // A backslash is read as a Windows separator where no file has the
        // name, and a line end or a blank at either end cannot be written.
        if (!entry.contains(u'\\') && !entry.contains(u'\n') && !entry.contains(u'\r') && entry.trimmed() == entry)
            plain << entry;
    }
    if (decodeForeignPlaylist(QStringLiteral("/l/b.m3u8"), encodeM3u8(plain), QStringLiteral("/l")).entries != plain)
        std::abort();
    return 0;
}

// Other players' list readers and the CUE sheet reader on arbitrary bytes:
// the first byte picks the kind, the rest is the list. Every entry read is
// an absolute, clean path, and an M3U8 written of them reads back the same;
// every track of a sheet starts at a frame of its own file, in the folder.

#include "platform/cue/cue_sheet.h"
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
    static const char* const kinds[] = {"/l/a.m3u", "/l/a.m3u8", "/l/a.pls", "/l/a.xspf", "/l/a.cue"};
    const QString list = QString::fromLatin1(kinds[data[0] % 5]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (list.endsWith(QLatin1String(".cue"))) {
        const cue::Sheet sheet = cue::parseSheet(bytes, QStringLiteral("/l"));
        for (qsizetype i = 0; i < sheet.tracks.size(); ++i) {
            const cue::Track& track = sheet.tracks[i];
            const std::int64_t end = cue::endFrame(sheet, i, 44100);
            if (track.start < 0 || (!track.file.isEmpty() && !track.file.startsWith(u'/')) ||
                cue::startFrame(track, 44100) < 0 || end < -1)
                std::abort();
        }
        return 0;
    }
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

// The playlist reader on arbitrary bytes, against a plain model of its line
// rules, and a save-and-reload round trip of what it read.

#include "playlist/playlist_file.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// The line rules as written: a NUL ends the text; CR LF, LF and CR each
// end a line; a last line needs no line end.
QList<QByteArray> modelLines(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines << line;
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList entries = decodePlaylist(bytes);

    QStringList expected;
    for (const QByteArray& line : modelLines(bytes))
        expected << decodePlaylistLine(line);
    if (entries != expected)
        std::abort();

    // No entry read holds a line end or a NUL, so writing and reading again
    // gives the same entries.
    if (decodePlaylist(encodePlaylist(entries)) != entries)
        std::abort();
    return 0;
}

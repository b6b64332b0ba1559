#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Other players' playlists: M3U, M3U8, PLS and XSPF. Their entries come out
// as absolute, clean paths of local files; web addresses are left out, as
// the player plays files.

// Whether the name's extension is one of the four kinds.
bool isForeignPlaylist(const QString& path);

// The most entries taken from one list.
inline constexpr qsizetype kMaxForeignEntries = 100000;

// A list's entries, and how many were left out past kMaxForeignEntries.
struct ForeignList {
    QStringList entries;
    qsizetype leftOut = 0;
};

// The entries of a list of the kind its extension names, read from its
// bytes; relative entries are taken from `folder`, the list's own. Memory
// goes with the entries taken, never with the list's lines. Raises
// EStreamError for an XSPF that is not XML.
ForeignList decodeForeignPlaylist(const QString& path, const QByteArray& bytes, const QString& folder);

// Reads the list at `path` (as readPlaylistFile does) and decodes it.
ForeignList readForeignPlaylist(const QString& path);

// What the box says when entries were left out of the list at `path`.
QString leftOutMessage(const QString& path, qsizetype leftOut);

// An M3U8 list of the entries: "#EXTM3U", then one path per line in UTF-8.
QByteArray encodeM3u8(const QStringList& entries);

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The playlist file (".ml"): one entry per line, CR LF after every entry.

// The file's bytes: each entry in UTF-8 followed by CR LF.
QByteArray encodePlaylist(const QStringList& entries);

// The entries of a file's bytes. CR LF, a lone LF and a lone CR end a line;
// a NUL byte ends the text; a last line needs no line end; nothing is
// trimmed. A line that is not valid UTF-8 is read as Windows-1254, the code
// page of playlists written on Turkish Windows systems.
QStringList decodePlaylist(const QByteArray& bytes);

// One line's bytes as text: UTF-8 when valid, else Windows-1254.
QString decodePlaylistLine(QByteArrayView line);

// Writes the bytes to `path` through a temporary file in the same folder
// that takes the place of the old file only once everything is written and
// synced, so a failed write leaves the old file as it was. A symbolic link
// is followed: the file it names gets the content, the link stays. The old
// file's permissions, and where the process may its owner and group, carry
// over; a file the user may not write is not replaced. Where the folder
// takes no temporary file, an existing writable file is written in place.
// Raises EFCreateError "Cannot create file "%s". %s" or EWriteError
// "Stream write error" (also when a file-size limit stops the write).
void writePlaylistFile(const QString& path, const QByteArray& bytes);

// The largest playlist file that is read: a million entries of usual
// length take about 60 MB.
inline constexpr qint64 kMaxPlaylistBytes = qint64(100) << 20;

// Reads the whole file. Raises EFOpenError "Cannot open file "%s". %s",
// also for a file above kMaxPlaylistBytes. A very long path is shortened in
// its middle in the message.
QByteArray readPlaylistFile(const QString& path);

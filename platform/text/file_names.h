#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// File names are bytes. Those written by Linux programs are UTF-8; those
// unpacked from old archives are often Windows-1254. The program shows and
// keeps a path as text, each name in it read by the rule of legacy_text.h,
// and finds the file again by its real bytes when it opens it.

// The path's bytes as text, each name read on its own (a Windows-1254 file
// name in a UTF-8 folder reads right).
QString fileNameText(QByteArrayView bytes);

// The path of a "file:" address, its percent escapes decoded to the file
// name's bytes and read as fileNameText() reads them; nothing for another
// kind of address, a remote host's file, or a name holding a NUL ("%00").
std::optional<QString> localFileFromUri(QByteArrayView uri);

// A path as Qt's own file system views (a file dialog) give it, whose
// names that are not UTF-8 Qt shows with replacement characters: each such
// name is found again among its folder's entries and read as
// fileNameText() reads it. Other paths come back as they are.
QString fromQtFileName(const QString& path);

// `path` made absolute against the folder `base` (itself absolute), and
// clean. Unlike QDir's, a name starting with ":" is a file's, never one of
// Qt's resources.
QString absolutePath(const QString& path, const QString& base);

// The bytes of the file on disk that `path` names: its UTF-8 bytes where
// such a file exists, else, name by name, the Windows-1254 bytes of a name
// whose UTF-8 form is not there but whose Windows-1254 form is. A path
// that names nothing either way gives its UTF-8 bytes.
QByteArray diskName(const QString& path);

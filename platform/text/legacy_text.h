#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// 8-bit text that does not say how it is encoded (old tags, playlists,
// file names) was written on Turkish systems in the Windows-1254 code page,
// or lately in UTF-8. One rule reads it all: valid UTF-8 is UTF-8, anything
// else is Windows-1254, which equals Latin-1 in the Western letters, so
// "Café Müller" written either way reads right.

// The bytes as Windows-1254. The five bytes the code page leaves undefined
// become the control characters of the same number, as Windows reads them,
// so that toWindows1254() gives the bytes back.
QString fromWindows1254(QByteArrayView bytes);

// The text in Windows-1254; empty when a character has no place in it.
QByteArray toWindows1254(const QString& text);

// The bytes by the rule above: UTF-8 when valid, else Windows-1254.
QString legacyText(QByteArrayView bytes);

// The text of a tag field by the rule above, without the blanks and NULs
// that fixed-length fields are padded with.
QString legacyTagText(QByteArrayView bytes);

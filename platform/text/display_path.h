#pragma once

#include <QString>

// A path as a message shows it: whole up to kMaxShownPathChars characters;
// a longer one keeps its start and its end around "…", so a message box stays
// readable and the file can still be told.
inline constexpr qsizetype kMaxShownPathChars = 160;

inline QString displayPath(const QString& path)
{
    if (path.size() <= kMaxShownPathChars)
        return path;
    qsizetype head = kMaxShownPathChars / 2;
    qsizetype tail = kMaxShownPathChars - head - 1;
    // Never split a character that takes two UTF-16 units.
    if (path.at(head - 1).isHighSurrogate())
        --head;
    if (path.at(path.size() - tail).isLowSurrogate())
        --tail;
    return path.left(head) + QChar(0x2026) + path.right(tail);
}

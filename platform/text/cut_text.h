#pragma once

#include <QString>

// More characters than one line of the window shows (a list row, the
// banner, a caption): a longer text, such as a list's line of megabytes,
// is cut to this before it is laid out.
inline constexpr qsizetype kMaxLineCharacters = 1024;

// The text's first `most` characters and "…" when it is longer; a pair of
// UTF-16 halves is never split.
inline QString cutText(const QString& text, qsizetype most)
{
    if (text.size() <= most)
        return text;
    qsizetype cut = most;
    if (cut > 0 && text[cut - 1].isHighSurrogate())
        --cut;
    return text.first(cut) + u'…';
}

#pragma once

#include <QString>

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

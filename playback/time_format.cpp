// Times and titles as the display shows them.

#include "playback/time_format.h"

#include <QTextBoundaryFinder>

QString FormatMinSec(std::int32_t milliseconds)
{
    // Whole seconds only, the rest is dropped: 754900 ms gives 754 s, so 12 and 34, "12:34"; -5000
    // ms gives "00:-5".
    const std::int32_t s = milliseconds / 1000;
    const std::int32_t m = s / 60;
    const std::int32_t r = s - 60 * m;
    auto twoAtLeast = [](std::int32_t value) {
        QString text = QString::number(value);
        return text.size() < 2 ? u'0' + text : text;
    };
    return twoAtLeast(m) + u':' + twoAtLeast(r);
}

QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    // Without a boundary past the start, one 16-bit unit is taken.
    return text.left(end > 0 ? end : 1);
}

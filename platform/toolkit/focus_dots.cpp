/*
 * Walks the border clockwise from the top left corner, with one colour count running through all
 * four sides.
 */
#include "platform/toolkit/focus_dots.h"

#include <QPainter>

void drawFocusDots(QPainter& painter, const QRect& area)
{
    if (area.width() < 2 || area.height() < 2)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    int step = 0;
    auto dot = [&](int x, int y) { painter.fillRect(x, y, 1, 1, step++ % 2 ? Qt::black : Qt::white); };
    // Each side leaves its last corner to the next: a 3 by 3 area gets 2 dots a side, 8 in all.
    for (int x = area.left(); x < area.right(); ++x)
        dot(x, area.top());
    for (int y = area.top(); y < area.bottom(); ++y)
        dot(area.right(), y);
    for (int x = area.right(); x > area.left(); --x)
        dot(x, area.bottom());
    for (int y = area.bottom(); y > area.top(); --y)
        dot(area.left(), y);
    painter.restore();
}

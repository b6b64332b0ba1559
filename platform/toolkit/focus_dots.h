#pragma once

#include <QRect>

class QPainter;

// The keyboard focus rectangle of the list box and the track bar: a
// one-pixel border of dots just inside `area`, white and black in turn, so
// that it shows on any colour (the black window, the maroon list, the
// selection's blue).
void drawFocusDots(QPainter& painter, const QRect& area);

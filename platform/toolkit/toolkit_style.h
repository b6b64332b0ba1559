#pragma once

#include <QFont>
#include <QProxyStyle>

class QWidget;

// The look every window shares: Qt's Fusion style, with the toolkit's
// tooltip timing (a hint opens after 500 ms).
class ToolkitStyle : public QProxyStyle {
    Q_OBJECT
public:
    ToolkitStyle();
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

// Maps the designed font names to installed faces: "Times New Roman" to the
// metric-compatible Liberation Serif, "MS Sans Serif" to Liberation Sans.
void installFontSubstitutes();

// A font as a window's design gives it: family, height in pixels, style.
QFont designFont(const QString& family, int pixels, bool bold = false, bool italic = false);

// Places a window in the middle of the primary screen, its frame included,
// never above or left of the screen's corner.
void centreOnScreen(QWidget& window);

#pragma once

#include <QProxyStyle>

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

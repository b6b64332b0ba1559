#pragma once

#include <QImage>
#include <QToolButton>
#include <functional>

// A push button with a glyph or a caption and a tooltip hint. It never takes
// the keyboard focus. Click() runs OnClick even while the button is disabled:
// a disabled button only ignores the user's mouse clicks.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }

    // The glyph; the colour of its bottom-left pixel is transparent. A
    // disabled button shows it greyed.
    void SetGlyph(const QImage& glyph);

    // The programmatic click: calls OnClick directly, so an error it raises
    // reaches the caller.
    void Click();

    std::function<void(QObject* sender)> OnClick;
};

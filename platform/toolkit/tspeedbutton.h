#pragma once

#include <QImage>
#include <QKeySequence>
#include <QToolButton>
#include <functional>

// A push button with a glyph or a caption and a tooltip hint. It never takes
// the keyboard focus; a shortcut key presses it instead. Click() runs OnClick
// even while the button is disabled: a disabled button only ignores the
// user's mouse clicks and its shortcut.
//
// A screen reader names the button by its hint, unless SetSpokenName gives
// it a name of its own, and reads its shortcut as its description.
class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint);
    void SetSpokenName(const QString& name);

    // The key that presses the button while its window is active.
    void SetShortcutKey(const QKeySequence& key);

    // The glyph, and its drawing at twice the size for a screen scaled by 2
    // (none: the glyph is scaled); the colour of the bottom-left pixel of
    // each is transparent. A disabled button shows it greyed.
    void SetGlyph(const QImage& glyph, const QImage& doubled = {});

    // The programmatic click: calls OnClick directly, so an error it raises
    // reaches the caller.
    void Click();

    std::function<void(QObject* sender)> OnClick;

private:
    QString spokenName_;
};

#pragma once

#include "platform/toolkit/tpicture.h"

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

    // The glyph, and its drawing at twice the size where the picture has
    // one, shown on a screen scaled by 2 or more; the colour of the
    // bottom-left pixel of each is transparent. A disabled button shows it
    // greyed.
    void SetGlyph(const TPicture& glyph);

    // The programmatic click: calls OnClick directly, so an error it raises
    // reaches the caller.
    void Click();

    std::function<void(QObject* sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString spokenName_;
    TPicture glyph_;
    bool doubledShown_ = false;
};

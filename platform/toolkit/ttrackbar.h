#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QSlider>
#include <QString>
#include <QStyle>
#include <QTimer>
#include <functional>

// A track bar with the toolkit's semantics. OnChange is raised for every
// step the user scrolls, also one that leaves the position as it was (the end
// of a drag or of a page click), and for a change by code only when the
// position differs. Setting Max below Min is ignored; Position clamps into
// [Min, Max]. A press anywhere outside the thumb moves it a page toward the
// press, and on while held until the thumb reaches it. Tick marks are drawn
// in the groove's colour, so they show on any background; so is the dotted
// focus rectangle, drawn once the keyboard has moved the focus.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    enum TOrientation { trHorizontal, trVertical };

    explicit TTrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int value);
    int Max() const { return maximum(); }
    void SetMax(int value);
    int Position() const { return value(); }
    void SetPosition(int value);

    TOrientation Orientation() const;
    void SetOrientation(TOrientation orientation);

    std::function<void(QObject* sender)> OnChange;

    // The top of the scale a screen reader speaks the position on: with
    // 100, a position halfway from Min to Max is read as 50 (per cent).
    // The top is spoken at Max, or at `topAt` when given (which may lie
    // past Max, as where a device's full scale is). 0, as at first, reads
    // the position as it is, counted from Min. An arrow key moves such a
    // bar by one spoken step.
    int SpokenMaximum() const { return spokenMaximum_; }
    void SetSpokenMaximum(int maximum, double topAt = 0)
    {
        spokenMaximum_ = maximum;
        spokenTopAt_ = topAt;
    }
    // What a screen reader says of `position`, and the position it says
    // `spoken` of (within [Min, Max]).
    int SpokenValue(int position) const;
    int PositionForSpoken(double spoken) const;

    // Makes the bar a read-only progress bar to a screen reader: its value
    // the position, `text` what it says in words. Set by code, a new
    // position is told only while the bar has the focus, at most once
    // every 10 s, as screen readers tell progress, while the bar itself
    // moves at every change.
    void SetSpokenAsProgress(std::function<QString()> text) { spokenText_ = std::move(text); }
    bool SpokenAsProgress() const { return bool(spokenText_); }
    QString SpokenText() const { return spokenText_ ? spokenText_() : QString(); }
    // True while a change of position is being made that is not told.
    bool SpokenChangeHeld() const { return spokenChangeHeld_; }

    // The tick marks' colour.
    QColor tickColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void userChange();
    // Makes a change of position that no screen reader is told of.
    void changeUntold(const std::function<void()>& change);
    // Where the style draws a part of the bar (the groove, the thumb).
    QRect partRect(QStyle::SubControl part) const;
    // Where an arrow key takes the thumb: one spoken step up (1) or down
    // (-1) from the value.
    int oneSpokenStep(int direction) const;
    // The positions from Min to where the top is spoken, and the top.
    double spokenSpan() const;
    int spokenTop() const;
    // One page toward the press; false once the thumb covers it.
    bool pageTowardPress();

    bool byCode_ = false;
    QTimer* pageRepeat_;
    QPoint pressedAt_;
    bool paging_ = false;
    int spokenMaximum_ = 0;
    double spokenTopAt_ = 0;
    std::function<QString()> spokenText_;
    QElapsedTimer spokenChangeTold_;
    bool spokenChangeHeld_ = false;
};

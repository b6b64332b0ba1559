/*
 * Turns a Qt slider into a track bar that tells a user's changes from those made by code, pages
 * toward a held press and keeps a second scale for screen readers. User input reaches OnChange
 * through Qt's signals and userChange(), inside the application's guard; the setters raise byCode_
 * around their change to shut that route. SetPosition() then calls OnChange itself, so its errors
 * go to the caller. A press beside the thumb is handled here by pageTowardPress() and the
 * pageRepeat_ timer, while a press on the thumb is left to QSlider.
 */
#include "platform/toolkit/ttrackbar.h"

#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/focus_dots.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// A held press pages on after this pause, at this pace.
constexpr int kRepeatDelayMs = 500;
constexpr int kRepeatMs = 50;
// How often a progress bar's new position is told to a screen reader.
constexpr qint64 kSpokenProgressMs = 10000;

}  // namespace

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent), pageRepeat_(new QTimer(this))
{
    setRange(0, 10);
    setPageStep(2);
    // The timer starts with the long delay; its first tick shortens the interval, and a page that
    // moves nothing ends the repeat.
    connect(pageRepeat_, &QTimer::timeout, this, [this] {
        pageRepeat_->setInterval(kRepeatMs);
        if (!pageTowardPress())
            pageRepeat_->stop();
    });
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!byCode_)
            userChange();
    });
    connect(this, &QSlider::sliderReleased, this, [this] { userChange(); });
    // An arrow key moves a bar with a spoken scale by one spoken step, so
    // that each key is heard and the value a listener hears is the one set.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Qt emits this signal after moving the slider position but before taking it over as the
        // value, so a position set here replaces Qt's own step.
        if (action == SliderSingleStepAdd || action == SliderSingleStepSub)
            setSliderPosition(oneSpokenStep(action == SliderSingleStepAdd ? 1 : -1));
    });
}

// With Min 0, Max 200 and a spoken top of 100, position 51 gives 25.5, read as 26. An empty range
// reads as 0, which also avoids dividing by zero.
int TTrackBar::SpokenValue(int position) const
{
    const double span = spokenSpan();
    if (span <= 0)
        return 0;
    return static_cast<int>(std::lround((position - minimum()) * spokenTop() / span));
}

int TTrackBar::PositionForSpoken(double spoken) const
{
    const double top = spokenTop();
    if (top <= 0)
        return minimum();
    return std::clamp(minimum() + static_cast<int>(std::lround(spoken * spokenSpan() / top)), minimum(), maximum());
}

double TTrackBar::spokenSpan() const
{
    // A top placed past Max keeps the bar from reading full: with Min 0, Max 80 and a top of 100
    // at 100, the end of the bar is read as 80.
    return spokenTopAt_ > 0 ? spokenTopAt_ - minimum() : maximum() - minimum();
}

int TTrackBar::spokenTop() const
{
    return spokenMaximum_ > 0 ? spokenMaximum_ : maximum() - minimum();
}

int TTrackBar::oneSpokenStep(int direction) const
{
    // Without a spoken scale finer than the bar's, a step is the bar's own.
    if (spokenMaximum_ <= 0 || spokenSpan() < spokenMaximum_)
        return sliderPosition();
    // Counts from the rounded spoken value: on 0 to 1000 with a top of 100, 504 is heard as 50,
    // and one step up lands on 510. On a bar of only 10 positions, 51 would round back to position
    // 5 and the key would move nothing, hence the test above.
    return PositionForSpoken(std::clamp(SpokenValue(value()) + direction, 0, spokenMaximum_));
}

void TTrackBar::SetMin(int value)
{
    // Qt would push the maximum up to fit a larger minimum; here the call is dropped instead.
    if (value > maximum())
        return;
    byCode_ = true;
    setMinimum(value);
    byCode_ = false;
}

void TTrackBar::SetMax(int value)
{
    if (value < minimum())
        return;
    byCode_ = true;
    if (SpokenAsProgress())
        changeUntold([this, value] { setMaximum(value); });  // a position pulled in by the range
    else
        setMaximum(value);
    byCode_ = false;
}

void TTrackBar::SetPosition(int value)
{
    value = std::clamp(value, minimum(), maximum());
    if (value == this->value())
        return;
    byCode_ = true;
    // Screen readers tell a progress bar's change wherever the focus is:
    // it is told only to a listener on the bar.
    const bool toldLately = spokenChangeTold_.isValid() && !spokenChangeTold_.hasExpired(kSpokenProgressMs);
    // The clock starts only when a change is told, so the first change under focus is heard at
    // once, and one 4 s later moves the bar silently.
    if (SpokenAsProgress() && (!hasFocus() || toldLately)) {
        changeUntold([this, value] { setValue(value); });
    } else {
        if (SpokenAsProgress())
            spokenChangeTold_.start();
        setValue(value);
    }
    byCode_ = false;
    if (OnChange)
        OnChange(this);
}

void TTrackBar::changeUntold(const std::function<void()>& change)
{
    const BridgeWarningsHeld quiet;
    spokenChangeHeld_ = true;
    change();
    spokenChangeHeld_ = false;
}

TTrackBar::TOrientation TTrackBar::Orientation() const
{
    return orientation() == Qt::Vertical ? trVertical : trHorizontal;
}

void TTrackBar::SetOrientation(TOrientation orientation)
{
    setOrientation(orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
}

void TTrackBar::userChange()
{
    if (OnChange)
        Application->HandleEvent([this] { OnChange(this); });
}

QColor TTrackBar::tickColour() const
{
    // The middle of the groove's shading.
    return palette().color(QPalette::Button).darker(110);
}

void TTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // This painter must end with its block, since a widget takes one active painter at a time
        // and the ticks open another.
        QPainter painter(this);
        drawFocusDots(painter, rect());
    }
    if (tickPosition() == NoTicks)
        return;
    const QRect groove = partRect(QStyle::SC_SliderGroove);
    const QRect handle = partRect(QStyle::SC_SliderHandle);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int handleLength = horizontal ? handle.width() : handle.height();
    // The thumb's centre travels the groove less one thumb length: a 200 pixel groove with a 10
    // pixel thumb leaves 190, starting 5 pixels in.
    const int span = (horizontal ? groove.width() : groove.height()) - handleLength;
    const int start = (horizontal ? groove.left() : groove.top()) + handleLength / 2;
    // At least 1, or a zero page step would keep the loop below from advancing.
    const int interval = std::max(1, tickInterval() > 0 ? tickInterval() : pageStep());
    QPainter painter(this);
    painter.setPen(tickColour());
    for (int v = minimum(); v <= maximum(); v += interval) {
        const int at = start + QStyle::sliderPositionFromValue(minimum(), maximum(), v, span, !horizontal);
        // The first and last marks are a pixel longer. The last is the one with no room for
        // another: on 0 to 10 by 3, that is 9.
        const int length = v == minimum() || v + interval > maximum() ? 4 : 3;
        if (horizontal) {
            if (tickPosition() & TicksBelow)
                painter.drawLine(at, groove.bottom() + 3, at, groove.bottom() + 2 + length);
            if (tickPosition() & TicksAbove)
                painter.drawLine(at, groove.top() - 3, at, groove.top() - 2 - length);
        } else {
            if (tickPosition() & TicksRight)
                painter.drawLine(groove.right() + 3, at, groove.right() + 2 + length, at);
            if (tickPosition() & TicksLeft)
                painter.drawLine(groove.left() - 3, at, groove.left() - 2 - length, at);
        }
    }
}

QRect TTrackBar::partRect(QStyle::SubControl part) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
}

void TTrackBar::mousePressEvent(QMouseEvent* event)
{
    const bool onThumb = partRect(QStyle::SC_SliderHandle).contains(event->position().toPoint());
    if (event->button() != Qt::LeftButton || onThumb) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    pressedAt_ = event->position().toPoint();
    paging_ = true;
    setSliderDown(false);
    if (pageTowardPress())
        pageRepeat_->start(kRepeatDelayMs);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!paging_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    paging_ = false;
    pageRepeat_->stop();
    // Raised even if the last page moved nothing, so OnChange can come twice with the same
    // position.
    userChange();  // the end of the scroll, as after a drag
}

bool TTrackBar::pageTowardPress()
{
    const QRect handle = partRect(QStyle::SC_SliderHandle);
    if (handle.contains(pressedAt_))
        return false;
    const bool horizontal = orientation() == Qt::Horizontal;
    // Higher values lie right on a horizontal bar and up on a vertical one.
    const bool towardMax = horizontal ? pressedAt_.x() > handle.center().x() : pressedAt_.y() < handle.center().y();
    const int before = value();
    // Qt keeps the page within the range, so at either end the value stays put and the result is
    // false, which stops the repeat.
    triggerAction(towardMax != invertedAppearance() ? SliderPageStepAdd : SliderPageStepSub);
    return value() != before;
}

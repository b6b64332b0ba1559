/*
 * The constructor and both setters go through update(), which stops the QTimer and starts it again
 * only if the flag and the interval allow ticks; tick() checks both again, as they may have
 * changed while it was queued.
 */
#include "platform/toolkit/ttimer.h"

#include "platform/toolkit/application.h"

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (tickQueued_)
            return;  // ticks do not pile up while one waits
        tickQueued_ = true;
        QMetaObject::invokeMethod(this, [this] { tick(); }, Qt::QueuedConnection);
    });
    update();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    update();
}

void TTimer::update()
{
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

void TTimer::tick()
{
    // Cleared before the handler runs, so that a handler turning its own event loop still gets
    // further ticks.
    tickQueued_ = false;
    if (!enabled_ || interval_ <= 0 || !OnTimer)
        return;
    Application->HandleEvent([this] { OnTimer(this); });
}

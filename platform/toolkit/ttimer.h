#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// A periodic timer with the toolkit's semantics: enabled from creation,
// 1000 ms by default, no ticks with interval 0, and enabling a running timer
// does not restart its period. Each tick runs through the application's guard.
//
// A tick is delivered as a queued call rather than from inside Qt's timer
// activation, because Qt does not re-enter a timer whose handler is still
// running: a tick that opens a modal box would otherwise stop its own timer
// until the box closes.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner = nullptr);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Milliseconds between ticks; setting it restarts the period.
    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);

    std::function<void(QObject* sender)> OnTimer;

private:
    void update();
    void tick();

    QTimer timer_;
    bool enabled_ = true;
    int interval_ = 1000;
    bool tickQueued_ = false;
};

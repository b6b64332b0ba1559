#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <pulse/pulseaudio.h>

// A new context on `api` that names the application to the server (name,
// id and icon), so mixers and the desktop's volume applets show it as this
// player. The caller owns it.
pa_context* newApplicationContext(pa_mainloop_api* api);

// A connection to the sound server on a threaded main loop of its own: the
// part that the playback streams share.
//
// Lock rule: every call but connect() and ready() is made with the loop
// locked (LoopLock). Every wait ends at a deadline: one command of the
// user's (opening a track) takes a single deadline, kTimeout from its
// start, for all its waits, so a server that accepts and never answers
// holds the caller at most kTimeout in all.
class PulseClient {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kTimeout{3000};
    // The deadline of a command that starts now.
    static Clock::time_point deadlineFromNow() { return Clock::now() + kTimeout; }

    PulseClient();
    ~PulseClient();  // stops the loop's thread, then disconnects
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects and waits until the server answers, fails, or the deadline
    // passes. Returns an empty text when connected, else the cause.
    QString connect(Clock::time_point deadline);
    bool ready();

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // The context's last error as text.
    QString lastError() const;

    // Waits for `done` to hold, woken by the loop's signal; false when the
    // deadline passes first.
    bool waitUntil(const std::function<bool()>& done, Clock::time_point deadline);
    // Waits for an operation whose callback signals the loop, then releases
    // it. An operation that times out is cancelled, so its callback never
    // runs on the caller's data afterwards; returns false then.
    bool wait(pa_operation* operation, Clock::time_point deadline);

    // The server's default sample rate; none when the server does not
    // answer by the deadline.
    std::optional<int> defaultRate(Clock::time_point deadline);

private:
    pa_threaded_mainloop* loop_;
    pa_context* context_;
};

// Holds the threaded main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

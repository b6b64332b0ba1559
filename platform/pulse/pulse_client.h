#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <pulse/pulseaudio.h>
#include <string>

// A connection to the sound server on a threaded main loop of its own: the
// part that the playback streams share.
//
// Lock rule: every call but connect() and ready() is made with the loop
// locked (LoopLock). Waits are bounded by kTimeout, so a server that
// accepts and never answers costs a caller at most that long.
class PulseClient {
public:
    static constexpr std::chrono::milliseconds kTimeout{3000};

    PulseClient();
    ~PulseClient();  // stops the loop's thread, then disconnects
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects and waits until the server answers, fails, or kTimeout
    // passes. Returns an empty text when connected, else the cause.
    QString connect();
    bool ready();

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // The context's last error as text.
    QString lastError() const;

    // Waits for `done` to hold, woken by the loop's signal; false when
    // kTimeout passes first.
    bool waitUntil(const std::function<bool()>& done);
    // Waits for an operation whose callback signals the loop, then releases
    // it. An operation that times out is cancelled, so its callback never
    // runs on the caller's data afterwards; returns false then.
    bool wait(pa_operation* operation);

    struct ServerInfo {
        int rate = 44100;         // the default sample rate
        std::string defaultSink;  // empty when the server names none
    };
    // Asks the server; the defaults when it does not answer.
    ServerInfo serverInfo();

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

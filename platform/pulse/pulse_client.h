#pragma once

#include <QString>
#include <pulse/pulseaudio.h>
#include <string>

// A connection to the sound server on a threaded main loop of its own: the
// part that the playback streams and the volume devices share.
class PulseClient {
public:
    PulseClient();
    ~PulseClient();  // stops the loop's thread, then disconnects
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Connects and waits until the server answers, fails, or three seconds
    // pass. Returns an empty text when connected, else the cause.
    QString connect();
    bool ready();

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }
    // The context's last error as text.
    QString lastError() const;

    // Waits, with the loop locked, for an operation whose callback signals
    // the loop; releases the operation.
    void wait(pa_operation* operation);

    struct ServerInfo {
        int rate = 44100;         // the default sample rate
        std::string defaultSink;  // empty when the server names none
    };
    // Asks the server, with the loop locked.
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

#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

// Work that the window's thread hands to a thread of its own and never
// waits for: opening a file, reading a folder or a list, closing a track.
// Such work may outlive the window (a file on a hung network folder), so
// the program ends without waiting for it (see endProcess).

// Runs `work` on a new thread, at once.
void startAside(std::function<void()> work);

// Ends the process with `code`, after the program's own shut-down has run:
// through exit()'s normal end once no work runs aside (waiting kEndGrace at
// most for it), else at once (output flushed), so that no library is torn
// down under a thread still inside it.
[[noreturn]] void endProcess(int code);
inline constexpr std::chrono::milliseconds kEndGrace{200};

// Slow work done aside one piece at a time, in the order given, each piece's
// result taken on the thread that owns the queue (the window's), in the same
// order, one at a time: a result that shows a box (a nested loop) is done
// before the next piece's result is taken. Dropping the queue stops the
// piece that runs and drops the rest: their results never run.
class AsideQueue : public QObject {
    Q_OBJECT
public:
    // One piece: it runs aside, may give up once `stop` is requested, and
    // returns what is then to run on the queue's thread (nothing when
    // empty).
    using Work = std::function<std::function<void()>(std::stop_token stop)>;

    explicit AsideQueue(QObject* parent = nullptr);
    ~AsideQueue() override;

    void post(Work work);
    // Whether a piece is queued or running, or its result not yet taken.
    bool busy() const { return running_ != nullptr || !waiting_.empty(); }

private:
    struct Running;
    void startNext();
    // Takes the running piece's result once its thread has posted it.
    Q_INVOKABLE void takeFinished();

    std::shared_ptr<Running> running_;
    std::vector<Work> waiting_;
    bool taking_ = false;  // a result runs (its box may be open)
};

#include "platform/toolkit/aside.h"

#include <QPointer>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The threads of work aside. A thread's end is not its work's end: the
// C library and Qt tear down what the thread kept (Qt's data of a thread
// that used it) after, so a finished thread is joined before the process
// ends normally.
struct AsideThreads {
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by mutex.
    std::list<std::thread> threads;   // the running ones
    std::list<std::thread> finished;  // their work done, to be joined
};

// Never destroyed: a thread may still run when the process ends.
AsideThreads& asideThreads()
{
    static AsideThreads* threads = new AsideThreads;
    return *threads;
}

// Joins the threads whose work is done.
void joinFinished(std::unique_lock<std::mutex>& lock)
{
    std::list<std::thread> done;
    done.splice(done.end(), asideThreads().finished);
    lock.unlock();
    for (std::thread& thread : done)
        thread.join();
    lock.lock();
}

}  // namespace

void startAside(std::function<void()> work)
{
    AsideThreads& all = asideThreads();
    std::unique_lock lock(all.mutex);
    joinFinished(lock);
    const auto self = all.threads.emplace(all.threads.end());
    // Made under the lock, which the thread takes before it looks at its
    // own place in the list.
    *self = std::thread([work = std::move(work), self]() mutable {
        work();
        work = nullptr;  // what it captured goes with the work
        AsideThreads& all = asideThreads();
        std::lock_guard lock(all.mutex);
        all.finished.splice(all.finished.end(), all.threads, self);
        all.ended.notify_all();
    });
}

void endProcess(int code)
{
    AsideThreads& all = asideThreads();
    std::unique_lock lock(all.mutex);
    // Work about to end (a track being closed) is given a moment.
    all.ended.wait_for(lock, kEndGrace, [&] { return all.threads.empty(); });
    const bool stillRunning = !all.threads.empty();
    if (!stillRunning)
        joinFinished(lock);
    lock.unlock();
    std::fflush(nullptr);
    if (stillRunning)
        ::_exit(code);
    std::exit(code);
}

// One piece of a queue's work, shared by the queue's thread and the piece's
// own.
struct AsideQueue::Running {
    std::stop_source stop;  // thread-safe by itself
    std::mutex mutex;
    // Guarded by mutex. `abandoned` is set by the queue when it goes; the
    // piece's thread then drops its result instead of handing it over.
    // `done` and `result` are set by the piece's thread, once.
    bool abandoned = false;
    bool done = false;
    std::function<void()> result;
};

AsideQueue::AsideQueue(QObject* parent) : QObject(parent) {}

AsideQueue::~AsideQueue()
{
    if (!running_)
        return;
    running_->stop.request_stop();
    std::lock_guard lock(running_->mutex);
    running_->abandoned = true;
}

void AsideQueue::post(Work work)
{
    waiting_.push_back(std::move(work));
    if (!running_)
        startNext();
}

void AsideQueue::startNext()
{
    if (waiting_.empty())
        return;
    Work work = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    auto piece = std::make_shared<Running>();
    running_ = piece;
    startAside([this, piece, work = std::move(work)] {
        std::function<void()> result = work(piece->stop.get_token());
        std::lock_guard lock(piece->mutex);
        if (piece->abandoned)
            return;
        piece->done = true;
        piece->result = std::move(result);
        // Posted under the piece's lock, which the queue's end takes before
        // it goes: the queue is alive here, and a posted call that it does
        // not live to take is dropped with it. The call carries nothing:
        // what it takes is behind the lock.
        QMetaObject::invokeMethod(this, "takeFinished", Qt::QueuedConnection);
    });
}

void AsideQueue::takeFinished()
{
    // A result that shows a box runs the box's loop, in which the next
    // piece may finish: its result waits until this one is done.
    if (!running_ || taking_)
        return;
    std::function<void()> result;
    {
        std::lock_guard lock(running_->mutex);
        if (!running_->done)
            return;
        result = std::move(running_->result);
    }
    running_.reset();
    // The next piece starts first, so a result that posts more work queues
    // it behind what was already waiting.
    startNext();
    if (!result)
        return;
    const QPointer<AsideQueue> alive(this);
    taking_ = true;
    result();
    if (!alive)
        return;
    taking_ = false;
    // The next piece may have finished while this result ran; its own call
    // found the queue taking and left it.
    QMetaObject::invokeMethod(this, "takeFinished", Qt::QueuedConnection);
}

#include "platform/toolkit/aside.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<int> running{0};

}  // namespace

void startAside(std::function<void()> work)
{
    ++running;
    std::thread([work = std::move(work)]() mutable {
        work();
        // What the work captured goes before it counts as ended.
        work = nullptr;
        --running;
    }).detach();
}

bool asideRunning()
{
    return running.load() > 0;
}

void endProcess(int code)
{
    std::fflush(nullptr);
    if (asideRunning())
        ::_exit(code);
    std::exit(code);
}

// One piece of a queue's work, shared by the queue's thread and the piece's
// own.
struct AsideQueue::Running {
    std::stop_source stop;  // thread-safe by itself
    std::mutex mutex;
    // Guarded by mutex: set by the queue when it goes; the piece's thread
    // then drops its result instead of handing it to the queue.
    bool abandoned = false;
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
        // Posted under the piece's lock, which the queue's end takes before
        // it goes: the queue is alive here, and a posted call that it does
        // not live to take is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, piece, result = std::move(result)]() mutable { finished(piece, std::move(result)); },
            Qt::QueuedConnection);
    });
}

void AsideQueue::finished(const std::shared_ptr<Running>& piece, std::function<void()> result)
{
    if (piece != running_)
        return;
    running_.reset();
    // The next piece starts first, so a result that posts more work queues
    // it behind what was already waiting.
    startNext();
    if (result)
        result();
}

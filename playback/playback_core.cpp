#include "playback/playback_core.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/aside.h"

#include <condition_variable>
#include <mutex>
#include <utility>

// One open request, shared by the window's thread and the thread that
// opens.
struct PlaybackCore::Request {
    Request(quint64 g, QString p) : generation(g), path(std::move(p)) {}
    const quint64 generation;
    const QString path;

    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by mutex. `done` and what comes with it are set by the
    // opening thread, once; `abandoned` by the window's thread, after which
    // the opening thread closes what it opened itself and posts nothing.
    bool done = false;
    bool abandoned = false;
    std::unique_ptr<audio::MediaDevice> device;
    QString error;
};

namespace {

// Closes a track off the window's thread: its output waits for its render
// thread, which may be inside a read that hangs (a network share that
// stalls).
void closeAside(std::unique_ptr<audio::MediaDevice> device)
{
    if (device)
        startAside([device = std::shared_ptr<audio::MediaDevice>(std::move(device))]() mutable { device.reset(); });
}

}  // namespace

PlaybackCore::PlaybackCore(std::shared_ptr<audio::MediaDeviceFactory> devices, QObject* parent)
    : QObject(parent), devices_(std::move(devices))
{
}

PlaybackCore::~PlaybackCore()
{
    abandonPending();
    closeAside(std::move(device_));
}

quint64 PlaybackCore::open(const QString& path)
{
    std::unique_ptr<audio::MediaDevice> closing = std::move(device_);
    deviceTrack_.clear();
    if (pending_) {
        std::lock_guard lock(pending_->mutex);
        if (pending_->done)
            closing = std::move(pending_->device);  // opened, but no longer wanted
        else
            pending_->abandoned = true;
    }
    pauseWhenOpen_ = false;
    auto request = std::make_shared<Request>(++generation_, path);
    pending_ = request;
    startAside([this, request, devices = devices_, closing = std::shared_ptr<audio::MediaDevice>(std::move(closing))]() mutable {
        closing.reset();
        std::unique_ptr<audio::MediaDevice> opened;
        QString error;
        try {
            opened = devices->open(request->path);
        } catch (const audio::DeviceError& e) {
            error = e.message();
        } catch (...) {
        }
        std::unique_lock lock(request->mutex);
        if (request->abandoned) {
            lock.unlock();
            return;  // `opened` is closed here, on this thread
        }
        request->done = true;
        request->device = std::move(opened);
        request->error = error;
        request->ended.notify_all();
        // Posted under the request's lock, which the core's end takes to
        // abandon it: the core is alive here, and a call it does not live
        // to take is dropped with it. The call carries nothing: what it
        // takes is behind the lock.
        QMetaObject::invokeMethod(this, "takeEnded", Qt::QueuedConnection);
    });
    announce();
    return request->generation;
}

std::optional<PlaybackCore::Outcome> PlaybackCore::settle(std::chrono::milliseconds grace)
{
    if (!pending_)
        return std::nullopt;
    const std::shared_ptr<Request> request = pending_;
    {
        std::unique_lock lock(request->mutex);
        if (!request->ended.wait_for(lock, grace, [&] { return request->done; }))
            return std::nullopt;
    }
    Outcome outcome = apply(*request);
    announce();
    return outcome;
}

void PlaybackCore::takeEnded()
{
    // The open that posted this may have been settled, replaced or
    // abandoned meanwhile: only the pending one, once done, is taken.
    const std::shared_ptr<Request> request = pending_;
    if (!request)
        return;
    {
        std::lock_guard lock(request->mutex);
        if (!request->done)
            return;
    }
    const Outcome outcome = apply(*request);
    emit openEnded(request->generation, outcome);
    announce();
}

PlaybackCore::Outcome PlaybackCore::apply(Request& request)
{
    pending_.reset();
    std::lock_guard lock(request.mutex);
    Outcome outcome;
    if (request.device) {
        device_ = std::move(request.device);
        deviceTrack_ = request.path;
        outcome.opened = true;
    } else {
        outcome.error = request.error;
        pauseWhenOpen_ = false;
    }
    return outcome;
}

void PlaybackCore::abandonPending()
{
    if (!pending_)
        return;
    {
        std::lock_guard lock(pending_->mutex);
        if (pending_->done)
            closeAside(std::move(pending_->device));
        else
            pending_->abandoned = true;
    }
    pending_.reset();
    pauseWhenOpen_ = false;
}

void PlaybackCore::close()
{
    abandonPending();
    closeAside(std::move(device_));
    deviceTrack_.clear();
    announce();
}

void PlaybackCore::play()
{
    if (!device_)
        return;
    device_->play();
    if (std::exchange(pauseWhenOpen_, false))
        device_->pause();
    announce();
}

void PlaybackCore::pause()
{
    if (pending_) {
        pauseWhenOpen_ = !pauseWhenOpen_;
        announce();
        return;
    }
    if (!device_)
        return;
    switch (device_->mode()) {
    case audio::MediaDevice::Mode::Playing:
        device_->pause();
        break;
    case audio::MediaDevice::Mode::Paused:
        device_->resume();
        break;
    case audio::MediaDevice::Mode::Stopped:
        break;
    }
    announce();
}

PlaybackCore::State PlaybackCore::state() const
{
    if (pending_)
        return State::Opening;
    if (!device_)
        return State::Stopped;
    switch (device_->mode()) {
    case audio::MediaDevice::Mode::Playing:
        return State::Playing;
    case audio::MediaDevice::Mode::Paused:
        return State::Paused;
    case audio::MediaDevice::Mode::Stopped:
        break;
    }
    return State::Stopped;
}

QString PlaybackCore::track() const
{
    return pending_ ? pending_->path : deviceTrack_;
}

void PlaybackCore::announce()
{
    const State now = state();
    const QString track = this->track();
    if (now == shownState_ && track == shownTrack_ && pauseWhenOpen_ == shownPaused_)
        return;
    shownState_ = now;
    shownTrack_ = track;
    shownPaused_ = pauseWhenOpen_;
    emit changed();
}

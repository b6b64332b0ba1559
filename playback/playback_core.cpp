#include "playback/playback_core.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/aside.h"

#include <chrono>
#include <mutex>
#include <utility>

// One open request, shared by the window's thread and the thread that
// opens.
struct PlaybackCore::Request {
    Request(quint64 g, QString p) : generation(g), path(std::move(p)) {}
    quint64 generation;  // window's thread only: a track ahead that is taken gets a new one
    const QString path;

    std::mutex mutex;
    // Guarded by mutex. `done` and what comes with it are set by the
    // opening thread, once; `abandoned` by the window's thread, after which
    // the opening thread closes what it opened itself and posts nothing.
    bool done = false;
    bool abandoned = false;
    std::unique_ptr<audio::MediaDevice> device;
    QString error;
};

namespace {

// How often a track ahead in a stream of its own looks whether the open
// track has ended: well within the silence a change of stream may take.
constexpr std::chrono::milliseconds kAheadStartCheck{10};

// Closes a track off the window's thread: its output waits for its render
// thread, which may be inside a read that hangs (a network share that
// stalls).
void closeAside(std::shared_ptr<audio::MediaDevice> device)
{
    if (device)
        startAside([device = std::move(device)]() mutable { device.reset(); });
}

}  // namespace

PlaybackCore::PlaybackCore(std::shared_ptr<audio::MediaDeviceFactory> devices, QObject* parent)
    : QObject(parent), devices_(std::move(devices))
{
    aheadStart_.setInterval(kAheadStartCheck);
    connect(&aheadStart_, &QTimer::timeout, this, &PlaybackCore::startAheadWhenDue);
}

PlaybackCore::~PlaybackCore()
{
    abandon(pending_);
    abandon(ahead_);
    closeAside(std::move(device_));
}

quint64 PlaybackCore::open(const QString& path, bool takeAhead)
{
    std::shared_ptr<audio::MediaDevice> closing = std::move(device_);
    deviceTrack_.clear();
    abandon(pending_);
    pauseWhenOpen_ = false;
    aheadStart_.stop();
    if (takeAhead && ahead_ && ahead_->path == path) {
        // The track ahead is the one wanted: what sounds of it sounds on,
        // paused if it was paused.
        if (audio::MediaDevice* device = aheadDevice(); device && aheadSounds())
            pauseWhenOpen_ = device->mode() == audio::MediaDevice::Mode::Paused;
        pending_ = std::move(ahead_);
        pending_->generation = ++generation_;
        closeAside(std::move(closing));
        std::lock_guard lock(pending_->mutex);
        if (pending_->done)
            QMetaObject::invokeMethod(this, "takeEnded", Qt::QueuedConnection);
    } else {
        abandon(ahead_);
        pending_ = startRequest(path, nullptr, std::move(closing));
    }
    aheadStarted_ = false;
    announce();
    return pending_->generation;
}

void PlaybackCore::openAhead(const QString& path)
{
    if (ahead_ || pending_ || !device_)
        return;
    aheadStarted_ = false;
    ahead_ = startRequest(path, device_, nullptr);
}

QString PlaybackCore::ahead() const
{
    return ahead_ ? ahead_->path : QString();
}

std::shared_ptr<PlaybackCore::Request> PlaybackCore::startRequest(const QString& path,
                                                                  std::shared_ptr<audio::MediaDevice> after,
                                                                  std::shared_ptr<audio::MediaDevice> closing)
{
    auto request = std::make_shared<Request>(++generation_, path);
    startAside([this, request, devices = devices_, after = std::move(after), closing = std::move(closing)]() mutable {
        closing.reset();
        std::unique_ptr<audio::MediaDevice> opened;
        QString error;
        try {
            opened = after ? devices->openAfter(request->path, *after) : devices->open(request->path);
        } catch (const audio::DeviceError& e) {
            error = e.message();
        } catch (...) {
        }
        after.reset();
        std::unique_lock lock(request->mutex);
        if (request->abandoned) {
            lock.unlock();
            return;  // `opened` is closed here, on this thread
        }
        request->done = true;
        request->device = std::move(opened);
        request->error = error;
        // Posted under the request's lock, which the core's end takes to
        // abandon it: the core is alive here, and a call it does not live
        // to take is dropped with it. The call carries nothing: what it
        // takes is behind the lock.
        QMetaObject::invokeMethod(this, "takeEnded", Qt::QueuedConnection);
    });
    return request;
}

void PlaybackCore::takeEnded()
{
    // The opens that posted this may have been replaced or abandoned
    // meanwhile: only the pending one, once done, is taken.
    if (const std::shared_ptr<Request> request = pending_) {
        bool done = false;
        {
            std::lock_guard lock(request->mutex);
            done = request->done;
        }
        if (done) {
            const Outcome outcome = apply(*request);
            emit openEnded(request->generation, outcome);
        }
    }
    // A track ahead with a stream of its own is started once the open one
    // has ended.
    if (audio::MediaDevice* device = aheadDevice(); device && !device->follows() && !aheadStarted_)
        aheadStart_.start();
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

void PlaybackCore::abandon(std::shared_ptr<Request>& request)
{
    if (!request)
        return;
    {
        std::lock_guard lock(request->mutex);
        if (request->done)
            closeAside(std::move(request->device));
        else
            request->abandoned = true;
    }
    request.reset();
}

audio::MediaDevice* PlaybackCore::aheadDevice() const
{
    if (!ahead_)
        return nullptr;
    std::lock_guard lock(ahead_->mutex);
    return ahead_->done ? ahead_->device.get() : nullptr;
}

bool PlaybackCore::aheadSounds() const
{
    audio::MediaDevice* device = aheadDevice();
    return device && device_ && device_->mode() == audio::MediaDevice::Mode::Stopped &&
           (device->follows() || aheadStarted_);
}

audio::MediaDevice* PlaybackCore::soundingDevice() const
{
    return aheadSounds() ? aheadDevice() : device_.get();
}

void PlaybackCore::startAheadWhenDue()
{
    audio::MediaDevice* device = aheadDevice();
    if (!device || aheadStarted_) {
        aheadStart_.stop();
        return;
    }
    if (!device_ || device_->mode() != audio::MediaDevice::Mode::Stopped)
        return;
    aheadStart_.stop();
    aheadStarted_ = true;
    device->play();
    announce();
}

void PlaybackCore::close()
{
    abandon(pending_);
    abandon(ahead_);
    aheadStart_.stop();
    aheadStarted_ = false;
    pauseWhenOpen_ = false;
    closeAside(std::move(device_));
    deviceTrack_.clear();
    announce();
}

void PlaybackCore::play()
{
    if (!device_)
        return;
    if (!std::exchange(pauseWhenOpen_, false))
        device_->play();
    else if (device_->mode() != audio::MediaDevice::Mode::Paused) {
        device_->play();
        device_->pause();
    }
    announce();
}

void PlaybackCore::pause()
{
    if (pending_) {
        pauseWhenOpen_ = !pauseWhenOpen_;
        announce();
        return;
    }
    audio::MediaDevice* sounding = soundingDevice();
    if (!sounding)
        return;
    switch (sounding->mode()) {
    case audio::MediaDevice::Mode::Playing:
        sounding->pause();
        break;
    case audio::MediaDevice::Mode::Paused:
        sounding->resume();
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
    const audio::MediaDevice* sounding = soundingDevice();
    if (!sounding)
        return State::Stopped;
    switch (sounding->mode()) {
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

#include "playback/playback_controller.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"

#include <chrono>
#include <utility>

namespace {

// How long before a track's end the entry after it is opened: time enough
// for a slow open, as the output reads about a second ahead of what is
// heard.
constexpr std::chrono::milliseconds kAheadOfEnd{5000};
constexpr std::chrono::milliseconds kLookAheadCheck{250};

EMCIDeviceError openError(const PlaybackCore::Outcome& outcome)
{
    return EMCIDeviceError(outcome.error.isEmpty() ? QStringLiteral("Unknown error code") : outcome.error);
}

}  // namespace

PlaybackController::PlaybackController(std::shared_ptr<audio::MediaDeviceFactory> devices, QObject* parent)
    : QObject(parent), core_(std::move(devices))
{
    connect(&core_, &PlaybackCore::openEnded, this,
            [this](quint64, const PlaybackCore::Outcome& outcome) { openEnded(outcome); });
    connect(&core_, &PlaybackCore::changed, this, &PlaybackController::changed);
    lookAhead_.setInterval(kLookAheadCheck);
    connect(&lookAhead_, &QTimer::timeout, this, &PlaybackController::lookAhead);
}

void PlaybackController::setLooksAhead(bool looks)
{
    looksAhead_ = looks;
    if (looks && core_.device())
        lookAhead_.start();
    else if (!looks)
        lookAhead_.stop();
}

void PlaybackController::setPlaying(bool playing)
{
    if (std::exchange(playing_, playing) != playing)
        emit changed();
}

PlaybackController::State PlaybackController::heard() const
{
    if (!playing_)
        return State::Stopped;
    switch (core_.state()) {
    case PlaybackCore::State::Opening:
        return State::Opening;
    case PlaybackCore::State::Playing:
        return State::Playing;
    case PlaybackCore::State::Paused:
        return State::Paused;
    case PlaybackCore::State::Stopped:
        break;
    }
    // A track that has played to its end is current until the tick moves
    // on.
    return core_.device() ? State::Playing : State::Stopped;
}

bool PlaybackController::sounding() const
{
    return playing_ && (core_.device() || core_.state() == PlaybackCore::State::Opening);
}

void PlaybackController::entryStarts()
{
    openByAdvance_ = std::exchange(advancing_, false);
    advanceFailed_ = false;
}

void PlaybackController::open(const QString& path)
{
    core_.open(path, openByAdvance_);
}

void PlaybackController::close()
{
    core_.close();
    lookAhead_.stop();
    advanceFailed_ = false;
}

void PlaybackController::openEnded(const PlaybackCore::Outcome& outcome)
{
    if (!outcome.opened && openByAdvance_) {
        countFailure(std::make_exception_ptr(openError(outcome)));
        return;
    }
    if (!outcome.opened) {
        Application->HandleEvent([&] {
            setPlaying(false);
            throw openError(outcome);
        });
        return;
    }
    failedInRow_ = 0;
    // The track opened: the entry after it is looked for as it nears its
    // end.
    if (looksAhead_)
        lookAhead_.start();
    emit trackOpened();
}

void PlaybackController::advance(const std::function<void()>& play)
{
    advancing_ = true;
    try {
        play();
        // A play button the tick has disabled takes no click: the attempt
        // is over either way.
        advancing_ = false;
    } catch (...) {
        advancing_ = false;
        if (playlist_.count() > 0) {
            countFailure(std::current_exception());
            return;
        }
        // The list was emptied: the ended track is closed and the player
        // stops, so the failure is reported once and not on every tick.
        close();
        setPlaying(false);
        throw;
    }
}

void PlaybackController::countFailure(const std::exception_ptr& error)
{
    openByAdvance_ = false;
    if (++failedInRow_ >= playlist_.count()) {
        // A whole round has failed: nothing here plays.
        failedInRow_ = 0;
        close();
        setPlaying(false);
    } else {
        advanceFailed_ = true;
        setPlaying(true);
    }
    if (advanceBoxOpen_)
        return;
    // The ticks go on while the box is open, and the music with them.
    advanceBoxOpen_ = true;
    Application->HandleEvent([&] { std::rethrow_exception(error); });
    advanceBoxOpen_ = false;
}

void PlaybackController::lookAhead()
{
    const audio::MediaDevice* device = core_.device();
    // Checked again once the next track has opened.
    if (!playing_ || !device || !core_.ahead().isEmpty()) {
        lookAhead_.stop();
        return;
    }
    if (advanceFailed_ || core_.state() != PlaybackCore::State::Playing || !playlist_.nextEntry)
        return;
    try {
        if (device->length() - device->position() > kAheadOfEnd)
            return;
    } catch (const audio::DeviceError&) {
        return;  // the device has failed: the next tick tells
    }
    const QString next = playlist_.nextEntry();
    if (next.isEmpty())
        return;
    core_.openAhead(next);
    lookAhead_.stop();
}

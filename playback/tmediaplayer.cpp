/*
 * Puts an interface of exceptions and one signal over PlaybackCore, which holds the device and
 * does the opening. An open that ends within the grace is reported by Open() itself, by returning
 * or throwing; a slower one comes back through openEnded and is passed on as Opened. The device is
 * asked for anew at each call, since opening or closing takes it away.
 */
#include "playback/tmediaplayer.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/errors.h"
#include "playback/playback_core.h"

#include <algorithm>
#include <climits>

namespace {

const QString kNoDeviceOpen = QStringLiteral("No MCI device open");
const QString kUnknownError = QStringLiteral("Unknown error code");

int toMilliseconds(std::chrono::milliseconds time)
{
    // Clamped before the cast, so a time beyond the range of int, about 24.8 days, stays at the
    // limit and does not wrap.
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(time.count(), INT_MIN, INT_MAX));
}

QString openError(const PlaybackCore::Outcome& outcome)
{
    // A failure needs some text, because an empty one in Opened means that the file has opened.
    return outcome.error.isEmpty() ? kUnknownError : outcome.error;
}

}  // namespace

TMediaPlayer::TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner)
    : QObject(owner), core_(new PlaybackCore(std::move(devices), this))
{
    connect(core_, &PlaybackCore::openEnded, this,
            [this](quint64, const PlaybackCore::Outcome& outcome) {
                emit Opened(outcome.opened ? QString() : openError(outcome));
            });
}

TMediaPlayer::~TMediaPlayer()
{
    // The core is a child object, deleted by the QObject base after this body, so it can still be
    // called here.
    Close();
}

void TMediaPlayer::Open()
{
    core_->open(fileName_);
    const std::optional<PlaybackCore::Outcome> outcome = core_->settle(openGrace_);
    if (outcome && !outcome->opened)
        throw EMCIDeviceError(openError(*outcome));
}

void TMediaPlayer::Play()
{
    if (!core_->device())
        throw EMCIDeviceError(kNoDeviceOpen);
    core_->play();
}

void TMediaPlayer::Close()
{
    core_->close();
}

void TMediaPlayer::Pause()
{
    if (!core_->device() && !Opening())
        throw EMCIDeviceError(kNoDeviceOpen);
    core_->pause();
}

bool TMediaPlayer::DeviceOpen() const
{
    return core_->device() != nullptr;
}

bool TMediaPlayer::Opening() const
{
    return core_->state() == PlaybackCore::State::Opening;
}

TMediaPlayer::TMPModes TMediaPlayer::Mode() const
{
    // A file still opening reads as mpNotReady too, since the core gives up the old device as soon
    // as an open starts.
    if (!core_->device())
        return mpNotReady;
    switch (core_->device()->mode()) {
    case audio::MediaDevice::Mode::Playing:
        return mpPlaying;
    case audio::MediaDevice::Mode::Paused:
        return mpPaused;
    case audio::MediaDevice::Mode::Stopped:
        break;
    }
    return mpStopped;
}

audio::TrackTags TMediaPlayer::Tags() const
{
    return core_->device() ? core_->device()->tags() : audio::TrackTags{};
}

int TMediaPlayer::Length() const
{
    try {
        return toMilliseconds(openDevice().length());
    } catch (const audio::DeviceError& e) {
        throw EMCIDeviceError(e.message());
    }
}

int TMediaPlayer::Position() const
{
    return core_->device() ? toMilliseconds(core_->device()->position()) : 0;
}

const audio::MediaDevice& TMediaPlayer::openDevice() const
{
    if (!core_->device())
        throw EMCIDeviceError(kNoDeviceOpen);
    return *core_->device();
}

/*
 * Puts a millisecond-based, call-and-return face on the controller and its core, which do the
 * playing. Open and Close go through the controller, Play and Pause straight to the core, and the
 * queries read whichever device the core holds at that moment. The only state kept here is the
 * file name that the next Open uses. Without a device, Play and Length raise EMCIDeviceError,
 * while Mode, Tags and Position answer with a neutral value.
 */
#include "playback/tmediaplayer.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/errors.h"
#include "playback/playback_controller.h"

#include <algorithm>
#include <climits>

namespace {

const QString kNoDeviceOpen = QStringLiteral("No MCI device open");

// Clamped before the cast, so a time beyond INT_MAX (about 24.8 days) gives 2147483647 instead of
// wrapping negative.
int toMilliseconds(std::chrono::milliseconds time)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(time.count(), INT_MIN, INT_MAX));
}

}  // namespace

TMediaPlayer::TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner)
    : QObject(owner), controller_(new PlaybackController(std::move(devices), this))
{
}

TMediaPlayer::~TMediaPlayer()
{
    // The controller is a child object, deleted only later by ~QObject, so it is still alive here.
    Close();
}

PlaybackCore& TMediaPlayer::Core() const
{
    return controller_->core();
}

void TMediaPlayer::Open()
{
    controller_->open(fileName_);
}

void TMediaPlayer::Play()
{
    if (!Core().device())
        throw EMCIDeviceError(kNoDeviceOpen);
    Core().play();
}

void TMediaPlayer::Close()
{
    controller_->close();
}

void TMediaPlayer::Pause()
{
    // An open under way has no device yet, but the core still takes the pause for the coming
    // track.
    if (!Core().device() && !Opening())
        throw EMCIDeviceError(kNoDeviceOpen);
    Core().pause();
}

bool TMediaPlayer::DeviceOpen() const
{
    return Core().device() != nullptr;
}

bool TMediaPlayer::Opening() const
{
    return Core().state() == PlaybackCore::State::Opening;
}

TMediaPlayer::TMPModes TMediaPlayer::Mode() const
{
    if (!Core().device())
        return mpNotReady;
    // Asks the open track's own device; Core().state() can speak for the track ahead instead.
    switch (Core().device()->mode()) {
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
    if (!Core().device())
        return {};
    // The window's own copy: the device's texts share their characters with
    // its decoder's, which the playback threads free, and ThreadSanitizer
    // cannot see Qt's own count of the sharing (Qt is not instrumented).
    audio::TrackTags tags = Core().device()->tags();
    // Building from pointer and length copies the characters; a plain assignment would only share
    // them.
    for (QString* text : {&tags.title, &tags.artist, &tags.album, &tags.albumArtist, &tags.genre, &tags.coverFile})
        *text = QString(text->constData(), text->size());
    return tags;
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
    return Core().device() ? toMilliseconds(Core().device()->position()) : 0;
}

const audio::MediaDevice& TMediaPlayer::openDevice() const
{
    if (!Core().device())
        throw EMCIDeviceError(kNoDeviceOpen);
    return *Core().device();
}

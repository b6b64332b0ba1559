#include "playback/tmediaplayer.h"

#include "platform/audio/media_device.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"

#include <algorithm>
#include <climits>

namespace {

const QString kNoDeviceOpen = QStringLiteral("No MCI device open");
const QString kUnknownError = QStringLiteral("Unknown error code");

int toMilliseconds(std::chrono::milliseconds time)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(time.count(), INT_MIN, INT_MAX));
}

}  // namespace

TMediaPlayer::TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner)
    : QObject(owner), devices_(std::move(devices))
{
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::Open()
{
    // Closing and opening run aside: a file on a slow folder, or one whose
    // tables take long to read, never holds the window.
    std::unique_ptr<audio::MediaDevice> closing = std::move(device_);
    std::unique_ptr<audio::MediaDevice> opened;
    try {
        Application->RunAside([&] {
            closing.reset();
            opened = devices_->open(fileName_);
        });
        device_ = std::move(opened);
    } catch (const audio::DeviceError& e) {
        throw EMCIDeviceError(e.message().isEmpty() ? kUnknownError : e.message());
    } catch (const std::exception&) {
        throw EMCIDeviceError(kUnknownError);
    }
    if (!device_)
        throw EMCIDeviceError(kUnknownError);
}

void TMediaPlayer::Play()
{
    if (!device_)
        throw EMCIDeviceError(kNoDeviceOpen);
    device_->play();
}

void TMediaPlayer::Close()
{
    device_.reset();
}

void TMediaPlayer::Pause()
{
    if (!device_)
        throw EMCIDeviceError(kNoDeviceOpen);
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
}

TMediaPlayer::TMPModes TMediaPlayer::Mode() const
{
    if (!device_)
        return mpNotReady;
    switch (device_->mode()) {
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
    return device_ ? device_->tags() : audio::TrackTags{};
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
    return device_ ? toMilliseconds(device_->position()) : 0;
}

const audio::MediaDevice& TMediaPlayer::openDevice() const
{
    if (!device_)
        throw EMCIDeviceError(kNoDeviceOpen);
    return *device_;
}

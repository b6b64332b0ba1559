/*
 * Turns an output's frame counts and finished state into a device's mode, length and position. The
 * stored mode is only what was last set; the output's end overrides it, so nothing resets it.
 */
#include "platform/audio/decoded_device.h"

#include <algorithm>

namespace audio {

DecodedDevice::DecodedDevice(std::unique_ptr<Output> output, int rate, TrackTags tags, bool follows)
    : output_(std::move(output)), rate_(rate), tags_(std::move(tags)), follows_(follows)
{
    // One that follows sounds as soon as the track before it has ended.
    if (follows_)
        mode_ = Mode::Playing;
}

void DecodedDevice::play()
{
    // A finished output is not started again; a paused one is.
    if (mode() == Mode::Playing || output_->finished())
        return;
    output_->start();
    mode_ = Mode::Playing;
}

void DecodedDevice::pause()
{
    output_->pause();
    mode_ = Mode::Paused;
}

void DecodedDevice::resume()
{
    output_->start();
    mode_ = Mode::Playing;
}

DecodedDevice::Mode DecodedDevice::mode() const
{
    return output_->finished() ? Mode::Stopped : mode_;
}

std::chrono::milliseconds DecodedDevice::length() const
{
    if (const QString failure = output_->failure(); !failure.isEmpty())
        throw DeviceError(failure);
    return framesToTime(output_->totalFrames());
}

std::chrono::milliseconds DecodedDevice::position() const
{
    // Once finished, a failed output makes this throw DeviceError too, through length().
    if (output_->finished())
        return length();
    // The total may shrink while playing, so it caps the played count.
    return framesToTime(std::min(output_->playedFrames(), output_->totalFrames()));
}

std::chrono::milliseconds DecodedDevice::framesToTime(std::int64_t frames) const
{
    // At 44100 frames per second, 66150 frames give 1500 ms.
    return std::chrono::milliseconds(audio::framesToMs(frames, rate_));
}

}  // namespace audio

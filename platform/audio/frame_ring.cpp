/*
 * Copies whole frames through a circular buffer in at most two runs, split where the storage ends.
 * The write point is derived from head_ and size_, so a full ring and an empty one stay distinct.
 */
#include "platform/audio/frame_ring.h"

#include <algorithm>

namespace audio {

std::size_t FrameRing::push(const float* in, std::size_t frames)
{
    frames = std::min(frames, space());
    std::size_t done = 0;
    while (done < frames) {
        // With capacity 8, head_ 6 and size_ 1, pushing 3 frames writes one at 7, then two at 0.
        const std::size_t at = (head_ + size_) % capacity_;
        const std::size_t run = std::min(frames - done, capacity_ - at);
        std::copy_n(in + done * channels_, run * channels_, samples_.begin() + static_cast<std::ptrdiff_t>(at * channels_));
        size_ += run;
        done += run;
    }
    return frames;
}

std::size_t FrameRing::pop(float* out, std::size_t frames)
{
    frames = std::min(frames, size_);
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t run = std::min(frames - done, capacity_ - head_);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(head_ * channels_), run * channels_,
                    out + done * channels_);
        head_ = (head_ + run) % capacity_;
        size_ -= run;
        done += run;
    }
    return frames;
}

void FrameRing::drop(std::size_t frames)
{
    frames = std::min(frames, size_);
    head_ = (head_ + frames) % capacity_;
    size_ -= frames;
}

}  // namespace audio

#pragma once

#include <cstddef>
#include <vector>

namespace audio {

// A fixed ring of interleaved float frames between one producer (the render
// thread) and one consumer (the sound server's thread). Not locked: the
// owner guards it with its own mutex and keeps the copies short.
class FrameRing {
public:
    FrameRing(std::size_t capacityFrames, int channels)
        : channels_(static_cast<std::size_t>(channels)), capacity_(capacityFrames), samples_(capacityFrames * channels_)
    {
    }

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    std::size_t space() const { return capacity_ - size_; }

    // Appends up to `frames` frames; returns how many fitted.
    std::size_t push(const float* in, std::size_t frames);
    // Removes up to `frames` frames into `out`; returns how many.
    std::size_t pop(float* out, std::size_t frames);
    // Removes up to `frames` of the oldest frames unread.
    void drop(std::size_t frames);

private:
    std::size_t channels_;
    std::size_t capacity_;
    std::vector<float> samples_;
    std::size_t head_ = 0;  // the oldest frame
    std::size_t size_ = 0;
};

}  // namespace audio

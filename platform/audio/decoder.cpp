#include "platform/audio/decoder.h"

#include <algorithm>

namespace audio {

std::size_t ExactLengthDecoder::read(float* out, std::size_t frames)
{
    const auto wanted = static_cast<std::size_t>(
        std::clamp<std::int64_t>(totalFrames_.load() - delivered_, 0, static_cast<std::int64_t>(frames)));
    if (wanted == 0)
        return 0;
    const std::size_t got = std::min(decode(out, wanted), wanted);
    delivered_ += static_cast<std::int64_t>(got);
    if (got < wanted) {
        std::lock_guard lock(lengthMutex_);
        gaveOut_ = true;
        totalFrames_ = delivered_;
    }
    return got;
}

void ExactLengthDecoder::correctTotalFrames(std::int64_t frames)
{
    std::lock_guard lock(lengthMutex_);
    if (!gaveOut_)
        totalFrames_ = frames;
}

}  // namespace audio

/*
 * Keeps a decoder's promised length in step with what it really delivers. read() and skip()
 * advance delivered_, and the first short decode makes the total final.
 */
#include "platform/audio/decoder.h"

#include <algorithm>
#include <vector>

namespace audio {

std::size_t ExactLengthDecoder::read(float* out, std::size_t frames)
{
    // With 1000 frames promised, 900 delivered and 256 asked for, this gives 100. A total
    // corrected below delivered_ gives 0, not a huge unsigned count.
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

std::int64_t Decoder::skip(std::int64_t frames)
{
    constexpr std::size_t kBlock = 4096;
    std::vector<float> dropped(kBlock * static_cast<std::size_t>(std::max(format().channels, 1)));
    std::int64_t passed = 0;
    while (passed < frames) {
        const std::size_t got = read(dropped.data(), static_cast<std::size_t>(std::min<std::int64_t>(kBlock, frames - passed)));
        if (got == 0)
            break;
        passed += static_cast<std::int64_t>(got);
    }
    return passed;
}

std::int64_t ExactLengthDecoder::skip(std::int64_t frames)
{
    const std::int64_t target = std::min(frames, totalFrames_.load());
    // The target counts from the file's start, so seeking fits only while nothing has been
    // delivered.
    if (delivered_ == 0 && target > 0 && seekExactly(target)) {
        delivered_ = target;
        return target;
    }
    // This ends up in read(), which advances delivered_ itself.
    return Decoder::skip(frames);
}

void ExactLengthDecoder::correctTotalFrames(std::int64_t frames)
{
    std::lock_guard lock(lengthMutex_);
    if (!gaveOut_)
        totalFrames_ = frames;
}

}  // namespace audio

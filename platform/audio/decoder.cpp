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
    const auto channels = static_cast<std::size_t>(format_.channels);
    std::fill(out + got * channels, out + wanted * channels, 0.0f);
    delivered_ += static_cast<std::int64_t>(wanted);
    return wanted;
}

}  // namespace audio

// ReplayGain tags on arbitrary text: the input's lines are the track gain,
// the track peak and an Opus file's R128 gain. What is taken is what
// scanners write (a gain within ±24 dB, a peak above 0 and at most 10, or
// none), and the samples it scales come out finite and within full scale.

#include "platform/audio/full_scale.h"
#include "platform/audio/replay_gain.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Full-scale samples of both signs, the loudest a file gives.
class LoudDecoder : public audio::Decoder {
public:
    audio::AudioFormat format() const override { return {44100, 2}; }
    std::int64_t totalFrames() const override { return 64; }
    std::size_t read(float* out, std::size_t frames) override
    {
        for (std::size_t i = 0; i < 2 * frames; ++i)
            out[i] = i % 2 ? 1.0f : -1.0f;
        return frames;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList texts = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
                                  .split(u'\n');
    const std::optional<audio::ReplayGain> gain =
        audio::replayGainFrom(texts.value(0), texts.value(1), texts.value(2));
    if (!gain)
        return 0;
    if (!std::isfinite(gain->gainDb) || std::abs(gain->gainDb) > 24 || !std::isfinite(gain->peak) ||
        gain->peak < 0 || gain->peak > 10)
        std::abort();
    const std::unique_ptr<audio::Decoder> levelled =
        audio::withinFullScale(audio::withReplayGain(std::make_unique<LoudDecoder>(), *gain));
    float samples[2 * 16];
    if (levelled->read(samples, 16) != 16)
        std::abort();
    for (const float sample : samples)
        if (!std::isfinite(sample) || std::abs(sample) > 1)
            std::abort();
    return 0;
}

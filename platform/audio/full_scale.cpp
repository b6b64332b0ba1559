/*
 * Wraps a decoder in a stage that corrects its samples in place.
 */
#include "platform/audio/full_scale.h"

#include "platform/audio/sample_stage.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

class FullScaleStage : public SampleStage {
public:
    using SampleStage::SampleStage;

private:
    void change(float* from, float* to) override
    {
        // Finiteness is tested first: std::clamp would pass a NaN through and turn an infinity
        // into a full-scale peak.
        for (float* sample = from; sample != to; ++sample)
            *sample = std::isfinite(*sample) ? std::clamp(*sample, -1.0f, 1.0f) : 0.0f;
    }
};

}  // namespace

std::unique_ptr<Decoder> withinFullScale(std::unique_ptr<Decoder> decoder)
{
    return std::make_unique<FullScaleStage>(std::move(decoder));
}

}  // namespace audio

#include "platform/audio/full_scale.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

class FullScaleDecoder : public Decoder {
public:
    explicit FullScaleDecoder(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
    AudioFormat format() const override { return decoder_->format(); }
    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    TrackTags tags() const override { return decoder_->tags(); }
    std::int64_t skip(std::int64_t frames) override { return decoder_->skip(frames); }
    std::size_t read(float* out, std::size_t frames) override
    {
        const std::size_t got = decoder_->read(out, frames);
        float* const end = out + got * static_cast<std::size_t>(std::max(format().channels, 1));
        for (float* sample = out; sample != end; ++sample)
            *sample = std::isfinite(*sample) ? std::clamp(*sample, -1.0f, 1.0f) : 0.0f;
        return got;
    }

private:
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace

std::unique_ptr<Decoder> withinFullScale(std::unique_ptr<Decoder> decoder)
{
    return std::make_unique<FullScaleDecoder>(std::move(decoder));
}

}  // namespace audio

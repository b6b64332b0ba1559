#pragma once

#include "platform/audio/decoder.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace audio {

// A stage between a decoder and the output that changes each sample the
// decoder gives, in place (a gain, the hold within full scale); everything
// else is the decoder's. Called as the decoder is: from the render thread.
class SampleStage : public Decoder {
public:
    explicit SampleStage(std::unique_ptr<Decoder> decoder) : decoder_(std::move(decoder)) {}
    AudioFormat format() const final { return decoder_->format(); }
    std::int64_t totalFrames() const final { return decoder_->totalFrames(); }
    TrackTags tags() const final { return decoder_->tags(); }
    std::int64_t skip(std::int64_t frames) final { return decoder_->skip(frames); }
    std::size_t read(float* out, std::size_t frames) final
    {
        const std::size_t got = decoder_->read(out, frames);
        change(out, out + got * static_cast<std::size_t>(std::max(format().channels, 1)));
        return got;
    }

protected:
    // Changes the samples [from, to).
    virtual void change(float* from, float* to) = 0;

private:
    std::unique_ptr<Decoder> decoder_;
};

}  // namespace audio

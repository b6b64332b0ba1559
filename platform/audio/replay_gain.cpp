#include "platform/audio/replay_gain.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

// Beyond these a tag is damaged, not a level.
constexpr double kMaxGainDb = 64;

std::optional<double> number(QString text)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1String("dB"), Qt::CaseInsensitive))
        text.chop(2);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

class GainDecoder : public Decoder {
public:
    GainDecoder(std::unique_ptr<Decoder> decoder, float factor, bool hold)
        : decoder_(std::move(decoder)), factor_(factor), hold_(hold)
    {
    }
    AudioFormat format() const override { return decoder_->format(); }
    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    TrackTags tags() const override { return decoder_->tags(); }
    std::size_t read(float* out, std::size_t frames) override
    {
        const std::size_t got = decoder_->read(out, frames);
        float* const end = out + got * static_cast<std::size_t>(std::max(format().channels, 1));
        for (float* sample = out; sample != end; ++sample) {
            *sample *= factor_;
            if (hold_)
                *sample = std::clamp(*sample, -1.0f, 1.0f);
        }
        return got;
    }

private:
    std::unique_ptr<Decoder> decoder_;
    float factor_;
    bool hold_;
};

// The factor the samples are scaled by: the gain, lowered so that the
// peak, where known, does not pass full scale.
float gainFactor(const ReplayGain& gain)
{
    double factor = std::pow(10.0, gain.gainDb / 20);
    if (gain.peak > 0)
        factor = std::min(factor, 1 / gain.peak);
    return static_cast<float>(factor);
}

}  // namespace

std::optional<ReplayGain> replayGainFrom(const QString& trackGain, const QString& trackPeak, const QString& r128Gain)
{
    ReplayGain gain;
    if (const auto db = number(trackGain)) {
        gain.gainDb = *db;
        if (const auto peak = number(trackPeak); peak && *peak > 0)
            gain.peak = *peak;
    } else if (const auto r128 = number(r128Gain)) {
        gain.gainDb = *r128 / 256 + 5;
    } else {
        return std::nullopt;
    }
    if (std::abs(gain.gainDb) > kMaxGainDb)
        return std::nullopt;
    return gain;
}

std::unique_ptr<Decoder> withReplayGain(std::unique_ptr<Decoder> decoder, const ReplayGain& gain)
{
    const float factor = gainFactor(gain);
    // A peak may be wrong: what is raised is always held at full scale.
    return std::make_unique<GainDecoder>(std::move(decoder), factor, factor > 1);
}

}  // namespace audio

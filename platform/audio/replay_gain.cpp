#include "platform/audio/replay_gain.h"

#include <algorithm>
#include <cmath>

namespace audio {
namespace {

// What scanners write; a figure beyond is a damaged tag, taken as absent.
constexpr double kMaxGainDb = 24;
constexpr double kMaxPeak = 10;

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
    GainDecoder(std::unique_ptr<Decoder> decoder, float factor) : decoder_(std::move(decoder)), factor_(factor) {}
    AudioFormat format() const override { return decoder_->format(); }
    std::int64_t totalFrames() const override { return decoder_->totalFrames(); }
    TrackTags tags() const override { return decoder_->tags(); }
    std::size_t read(float* out, std::size_t frames) override
    {
        const std::size_t got = decoder_->read(out, frames);
        float* const end = out + got * static_cast<std::size_t>(std::max(format().channels, 1));
        for (float* sample = out; sample != end; ++sample)
            *sample *= factor_;
        return got;
    }

private:
    std::unique_ptr<Decoder> decoder_;
    float factor_;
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
    if (const auto db = number(trackGain); db && std::abs(*db) <= kMaxGainDb) {
        gain.gainDb = *db;
        if (const auto peak = number(trackPeak); peak && *peak > 0 && *peak <= kMaxPeak)
            gain.peak = *peak;
    } else if (const auto r128 = number(r128Gain); r128 && std::abs(*r128 / 256 + 5) <= kMaxGainDb) {
        gain.gainDb = *r128 / 256 + 5;
    } else {
        return std::nullopt;
    }
    return gain;
}

std::unique_ptr<Decoder> withReplayGain(std::unique_ptr<Decoder> decoder, const ReplayGain& gain)
{
    // A peak may be wrong: what a raise pushes past full scale is held at
    // it by the stage after (full_scale.h).
    return std::make_unique<GainDecoder>(std::move(decoder), gainFactor(gain));
}

}  // namespace audio

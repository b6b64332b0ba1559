#include "platform/audio/replay_gain.h"

#include "platform/audio/sample_stage.h"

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

class GainStage : public SampleStage {
public:
    GainStage(std::unique_ptr<Decoder> decoder, float factor) : SampleStage(std::move(decoder)), factor_(factor) {}

private:
    void change(float* from, float* to) override
    {
        for (float* sample = from; sample != to; ++sample)
            *sample *= factor_;
    }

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
    return std::make_unique<GainStage>(std::move(decoder), gainFactor(gain));
}

}  // namespace audio

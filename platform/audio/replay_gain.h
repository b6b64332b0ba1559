#pragma once

#include "platform/audio/decoder.h"
#include "platform/audio/track_tags.h"

#include <QString>
#include <memory>
#include <optional>

namespace audio {

// The gain the tags give, from their texts (empty when absent):
// REPLAYGAIN_TRACK_GAIN ("-6.20 dB") and REPLAYGAIN_TRACK_PEAK ("0.98"), as
// ID3 TXXX frames, APE items, Vorbis comments and MP4 freeform atoms hold
// them; else an Opus file's R128_TRACK_GAIN (1/256 dB towards -23 LUFS),
// moved to ReplayGain's reference, 5 dB louder. Only what scanners write is
// taken: a gain within ±24 dB and a peak above 0 and at most 10; a figure
// beyond is taken as absent (nothing when neither gain is left).
std::optional<ReplayGain> replayGainFrom(const QString& trackGain, const QString& trackPeak, const QString& r128Gain);

// The decoder's frames scaled by the gain, lowered so that the peak, where
// known, stays within full scale.
std::unique_ptr<Decoder> withReplayGain(std::unique_ptr<Decoder> decoder, const ReplayGain& gain);

}  // namespace audio

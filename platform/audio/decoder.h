#pragma once

#include "platform/audio/track_tags.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <mutex>

namespace audio {

// The longest playing time the player handles, in milliseconds.
inline constexpr std::int64_t kMaxLengthMs = INT32_MAX;

// Frames as whole milliseconds, rounded down, without overflow for any
// count.
constexpr std::int64_t framesToMs(std::int64_t frames, int rate)
{
    return frames / rate * 1000 + frames % rate * 1000 / rate;
}

// True when a decoder's promised frame count is a length the player can
// take: more than none and at most kMaxLengthMs. Unknown counts (libsndfile
// gives SF_COUNT_MAX for some damaged files) fail.
constexpr bool plausibleLength(std::int64_t frames, int rate)
{
    return rate > 0 && frames > 0 && framesToMs(frames, rate) <= kMaxLengthMs;
}

struct AudioFormat {
    int rate = 0;      // frames per second
    int channels = 0;  // interleaved in every frame
};

// The most a file may declare before its numbers size anything: the sound
// server's own limits (384 kHz, 32 channels).
inline constexpr int kMaxRate = 384000;
inline constexpr int kMaxChannels = 32;

// True when a format is one the player can play and buffer: a rate and a
// channel count within the limits above.
constexpr bool plausibleFormat(AudioFormat format)
{
    return format.rate > 0 && format.rate <= kMaxRate && format.channels > 0 && format.channels <= kMaxChannels;
}

// Reads one file as interleaved 32-bit float frames. After construction the
// format is fixed; read() is called from the output's render thread only,
// never concurrently.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual AudioFormat format() const = 0;
    // The number of frames read() delivers before its end, as the decoder
    // knows it now. Callable from any thread. A decoder may correct it
    // while it plays: a length counted in the background, a file that
    // gives out early, a stream that runs on past its container's figure.
    virtual std::int64_t totalFrames() const = 0;
    // Fills up to `frames` frames; returns how many, 0 at the end. A file
    // that turns out damaged part-way ends there.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
    virtual TrackTags tags() const { return {}; }
    // Passes over the first `frames` frames, before the first read (a track
    // of an album kept in one file starts part-way); returns how many it
    // passed, fewer when the file ends first. Reads and drops them unless
    // the decoder can seek to the very frame.
    virtual std::int64_t skip(std::int64_t frames);
};

// A decoder that delivers at most the frames its file promised. A file that
// gives out before (cut short, or damaged part-way) ends there: its length
// becomes what was decoded, so the track ends when its sound does.
class ExactLengthDecoder : public Decoder {
public:
    ExactLengthDecoder(AudioFormat format, std::int64_t totalFrames) : format_(format), totalFrames_(totalFrames) {}

    AudioFormat format() const final { return format_; }
    std::int64_t totalFrames() const final { return totalFrames_; }
    std::size_t read(float* out, std::size_t frames) final;
    std::int64_t skip(std::int64_t frames) final;

protected:
    // Moves to the frame, exactly, before the first read; false when the
    // decoder cannot.
    virtual bool seekExactly(std::int64_t) { return false; }

    // The exact length, found after the decoder was made; from any thread.
    // Never more than has been delivered once the file has given out.
    void correctTotalFrames(std::int64_t frames);

    // Decodes up to `frames` frames into `out`; returns how many it could.
    // Fewer than `frames` means the file has given out.
    virtual std::size_t decode(float* out, std::size_t frames) = 0;

private:
    AudioFormat format_;
    std::atomic<std::int64_t> totalFrames_;
    std::int64_t delivered_ = 0;
    // Under lengthMutex_: the file gave out, so the total is final.
    std::mutex lengthMutex_;
    bool gaveOut_ = false;
};

}  // namespace audio

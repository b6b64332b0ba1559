#pragma once

#include "platform/audio/decoder.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace audio {

// Plays the frames of one decoder, pulling them on a thread of its own. The
// output is created paused and holds the decoder until it is destroyed.
// It is made and destroyed on a thread of the playback core's, never the
// user-interface thread: destruction waits until the decoder is no longer
// touched, which a read that hangs (a network share) may hold up. Every
// other method is called from the user-interface thread.
class Output {
public:
    virtual ~Output() = default;  // falls silent at once; returns when the decoder is no longer touched

    // Starts or resumes the flow; returns at once.
    virtual void start() = 0;
    // Holds the flow where it is.
    virtual void pause() = 0;
    // The frames that have reached the listener so far.
    virtual std::int64_t playedFrames() const = 0;
    // The decoder's total, as it knows it now.
    virtual std::int64_t totalFrames() const = 0;
    // True once every frame of the decoder has been played.
    virtual bool finished() const = 0;
    // Why the output can play no more (its sound server has gone for
    // good), as a message naming the file; empty while it can.
    virtual QString failure() const { return {}; }
    // Takes `next` and gives the output that plays it in this one's stream,
    // its first frame right after this one's last, with no gap; leaves
    // `next` and gives none when it cannot (another rate or channel count,
    // a track already queued after this one, a stream already ending).
    // Called from any thread; the new output is made and destroyed as this
    // one is, and this one may go first, once it has finished.
    virtual std::unique_ptr<Output> follow(std::unique_ptr<Decoder>& next, const QString& name)
    {
        (void)next;
        (void)name;
        return nullptr;
    }
};

// Where outputs come from: the sound server, or a clock for tests.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // The rate at which synthesized audio (MIDI) is rendered. Throws
    // DeviceError with a message naming `path` when no output can be had.
    virtual int outputRate(const QString& path) = 0;
    // An output named `name` (the track's title) to mixers. Throws
    // DeviceError with a message naming `path` when no output can be had
    // (no sound server, say).
    virtual std::unique_ptr<Output> open(std::unique_ptr<Decoder> decoder, const QString& path,
                                         const QString& name) = 0;
};

// An output that plays nothing, paced by a steady clock: frames count as
// played as fast as they would be heard.
std::unique_ptr<AudioSink> createNullSink();

}  // namespace audio

#pragma once

#include "platform/audio/media_device.h"
#include "platform/audio/output.h"

#include <cstdint>
#include <memory>

namespace audio {

// A media device over an output that plays one decoded file. Length and
// position come from frames, so the position equals the length exactly
// once the output has played everything.
class DecodedDevice : public MediaDevice {
public:
    // `follows`: the output plays on from the track before it by itself.
    DecodedDevice(std::unique_ptr<Output> output, int rate, TrackTags tags, bool follows = false);

    void play() override;
    void pause() override;
    void resume() override;
    Mode mode() const override;
    std::chrono::milliseconds length() const override;
    std::chrono::milliseconds position() const override;
    TrackTags tags() const override { return tags_; }
    bool follows() const override { return follows_; }
    // The output, for the track that is to follow this one.
    Output& output() const { return *output_; }

    // What a track of an album kept in one file leaves the track after it
    // in the same file: the file's decoder, which it reads up to `end`.
    // Set once, before the device is handed on.
    struct Continuation {
        QString file;
        std::int64_t end = -1;
        std::shared_ptr<Decoder> source;
    };
    void setContinuation(Continuation continuation) { continuation_ = std::move(continuation); }
    const Continuation& continuation() const { return continuation_; }

private:
    std::chrono::milliseconds framesToTime(std::int64_t frames) const;

    std::unique_ptr<Output> output_;
    int rate_;
    TrackTags tags_;
    Mode mode_ = Mode::Stopped;
    bool follows_;
    Continuation continuation_;
};

}  // namespace audio

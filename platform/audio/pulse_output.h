#pragma once

#include "platform/audio/output.h"

#include <chrono>
#include <memory>

namespace audio {

// How a playing track rides out a sound server that goes away (restarted by
// an update, say): it has `grace` to answer again, the same server or a new
// one, before the track fails; a stream that should play and has not moved
// for `stallLimit` has lost its server, whatever the connection says (more
// than the start-up stall of an idle sink, about 2 s).
struct ServerLossTimings {
    std::chrono::milliseconds grace{10000};
    std::chrono::milliseconds stallLimit{4000};
};

// Outputs as playback streams of the sound server (PulseAudio, or PipeWire's
// PulseAudio service). The connection is made at the first open and made
// again at a later open when the server has gone away meanwhile.
std::unique_ptr<AudioSink> createPulseSink(ServerLossTimings timings = {});

}  // namespace audio

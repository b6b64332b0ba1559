#pragma once

#include "platform/audio/output.h"

#include <memory>

namespace audio {

// Outputs as playback streams of the sound server (PulseAudio, or PipeWire's
// PulseAudio service). The connection is made at the first open and made
// again at a later open when the server has gone away meanwhile.
std::unique_ptr<AudioSink> createPulseSink();

}  // namespace audio

#pragma once

#include "platform/audio/decoder.h"

#include <memory>

namespace audio {

// The last stage before the output, whatever the decoder and its gain:
// a sample that is not finite (NaN, an infinity: a damaged float file)
// becomes 0, and one beyond full scale is held at it. The sound server
// mixes every program's sound into one, and PipeWire would carry a NaN
// into all of it.
std::unique_ptr<Decoder> withinFullScale(std::unique_ptr<Decoder> decoder);

}  // namespace audio

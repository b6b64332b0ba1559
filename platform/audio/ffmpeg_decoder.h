#pragma once

#include "platform/audio/decoder_opener.h"

#include <memory>

namespace audio {

// FFmpeg's demuxers and decoders, linked in: what the FFmpeg module serves,
// and what tests and fuzzers call directly. Containers are limited to audio
// and the common video ones (whose audio stream plays), and files are read
// through the file protocol only: a file never makes FFmpeg open another
// file or an address.
std::unique_ptr<DecoderOpener> createFfmpegDecoders();

}  // namespace audio

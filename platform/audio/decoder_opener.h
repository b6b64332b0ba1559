#pragma once

#include "platform/audio/decoder.h"

#include <QString>
#include <memory>

namespace audio {

// Opens the files that the dedicated decoders (libsndfile, libmpg123,
// FluidSynth) leave to it. Throws DeviceError: the unknown-kind message for
// a file that holds no audio it knows, the damaged-file one for audio it
// knows but cannot read.
class DecoderOpener {
public:
    virtual ~DecoderOpener() = default;
    virtual std::unique_ptr<Decoder> open(const QString& path) = 0;
};

// FFmpeg's decoders from their own module, loaded at the first file that
// needs them, so that nothing else pays for them.
std::unique_ptr<DecoderOpener> createFfmpegModuleOpener();

// The FFmpeg module's file name.
inline constexpr const char* kFfmpegModuleName = "libezgilik-ffmpeg.so";

}  // namespace audio

#pragma once

#include "platform/audio/decoder.h"

#include <cstdint>
#include <memory>

namespace audio {

// One track of an album kept in one file: the frames [start, end) of the
// file's decoder, `end` -1 for the file's end. Throws DeviceError, naming
// `entry`, when the track starts past the file's end.
std::unique_ptr<Decoder> trackRange(std::unique_ptr<Decoder> decoder, std::int64_t start, std::int64_t end,
                                    TrackTags tags, const QString& entry);

}  // namespace audio

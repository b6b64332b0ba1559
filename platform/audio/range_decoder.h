#pragma once

#include "platform/audio/decoder.h"

#include <cstdint>
#include <memory>

namespace audio {

// One track of an album kept in one file: the frames [start, end) of the
// file's decoder `source`, `end` -1 for the file's end. The source is at
// frame `at`: 0 when it is new, or the end of the track before it, which
// shared it and read it that far (nothing is then skipped). Throws
// DeviceError, naming `entry`, when the track starts past the file's end.
std::unique_ptr<Decoder> trackRange(std::shared_ptr<Decoder> source, std::int64_t at, std::int64_t start,
                                    std::int64_t end, TrackTags tags, const QString& entry);

}  // namespace audio

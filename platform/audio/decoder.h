#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

struct AudioFormat {
    int rate = 0;      // frames per second
    int channels = 0;  // interleaved in every frame
};

// Reads one file as interleaved 32-bit float frames. After construction the
// format and the total are fixed; read() is called from the output's thread
// only, never concurrently.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual AudioFormat format() const = 0;
    // The exact number of frames read() delivers before its end.
    virtual std::int64_t totalFrames() const = 0;
    // Fills up to `frames` frames; returns how many, 0 at the end. A file
    // that turns out damaged part-way ends there.
    virtual std::size_t read(float* out, std::size_t frames) = 0;
};

}  // namespace audio

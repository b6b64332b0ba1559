#pragma once

#include "platform/audio/decoder.h"

#include <QString>
#include <memory>

namespace audio {

// WAV and the other PCM containers, through libsndfile. Throws DeviceError.
std::unique_ptr<Decoder> openSndfileDecoder(const QString& path);

// True when the bytes start like a container libsndfile reads.
bool looksLikeSndfile(const QByteArray& head);

}  // namespace audio

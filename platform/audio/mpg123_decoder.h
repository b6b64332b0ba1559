#pragma once

#include "platform/audio/decoder.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace audio {

// MP3 through libmpg123, with the encoder's delay and padding removed. The
// exact length comes from the file's Xing, Info or VBRI header, or from a
// scan of its frames: at once for a small file, in the background for a
// large one, which plays on the estimate meanwhile. Opening never reads the
// whole file. Throws DeviceError.
std::unique_ptr<Decoder> openMpg123Decoder(const QString& path);

// True when the bytes start with an ID3v2 tag, or hold two consecutive MPEG
// audio frame headers near their start.
bool looksLikeMp3(const QByteArray& head);

}  // namespace audio

#pragma once

#include "platform/audio/decoder.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace audio {

// MP3 through libmpg123: the exact length after a scan, with the encoder's
// delay and padding removed. Throws DeviceError.
std::unique_ptr<Decoder> openMpg123Decoder(const QString& path);

// True when the bytes start with an ID3v2 tag, or hold two consecutive MPEG
// audio frame headers near their start.
bool looksLikeMp3(const QByteArray& head);

}  // namespace audio

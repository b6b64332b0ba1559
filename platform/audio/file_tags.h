#pragma once

#include "platform/audio/track_tags.h"

#include <QByteArray>
#include <QString>

namespace audio {

// The tags of an audio file, by TagLib: ID3v1 and ID3v2, APEv2, Xiph
// comments (FLAC, Ogg, Opus), MP4, ASF and RIFF INFO. 8-bit text of
// unstated encoding is read by the rule of legacy_text.h. The cover is the
// embedded front cover (else the first picture), else a "cover", "folder"
// or "front" .jpg or .png beside the file, put in `coverCache`. Nothing
// for a file TagLib does not read.
TrackTags readFileTags(const QString& path, const QString& coverCache);

}  // namespace audio

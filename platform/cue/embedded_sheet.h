#pragma once

#include <QByteArray>
#include <QString>

namespace cue {

// The CUE sheet that rippers keep inside an album's one audio file: a
// CUESHEET comment in a FLAC file or an Ogg stream (Vorbis, Opus, FLAC), a
// FLAC file's own CUESHEET block (tracks without titles), or a CUESHEET
// item in an APE tag (Monkey's Audio, WavPack, Musepack, TTA).
// Only the tags are read, never the audio; empty when there is none.
QByteArray embeddedSheet(const QString& path);

// Whether files named so may keep a sheet inside (by their extension).
bool mayKeepSheet(const QString& path);

}  // namespace cue

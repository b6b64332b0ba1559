#pragma once

#include <QString>

#include <optional>

namespace audio {

// The level a file's tags ask it to be played at: ReplayGain's track gain,
// in dB, and the track's peak (full scale is 1), 0 when not given.
struct ReplayGain {
    double gainDb = 0;
    double peak = 0;
};

// What a file's own tags say of it; empty (0 for the number) where they
// say nothing.
struct TrackTags {
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    QString genre;
    int trackNumber = 0;
    // A picture of the cover in the program's cache folder: the file's
    // own, else one beside it.
    QString coverFile;
    std::optional<ReplayGain> replayGain;
};

}  // namespace audio

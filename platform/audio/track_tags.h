#pragma once

#include <QString>

namespace audio {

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
};

}  // namespace audio

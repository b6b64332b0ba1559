#pragma once

#include <QString>

namespace audio {

// What a file's own tags say of it; empty where they say nothing.
struct TrackTags {
    QString title;
    QString artist;
    QString album;
};

}  // namespace audio

#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>

// A CUE sheet: an album kept in one audio file (or a few), with where each
// of its tracks starts.

namespace cue {

struct Track {
    int number = 0;
    QString title;
    QString performer;
    // The audio file, as the sheet names it, made absolute against the
    // sheet's folder; empty for a sheet kept inside its audio file.
    QString file;
    // Where the track starts in its file (its INDEX 01), in CD frames of
    // 1/75 s.
    std::int64_t start = 0;
    // The track's own level, as its REM REPLAYGAIN_TRACK_GAIN and
    // REPLAYGAIN_TRACK_PEAK lines give it ("-6.20 dB", "0.98"); empty when
    // the sheet says nothing.
    QString replayGain;
    QString replayPeak;
};

struct Sheet {
    QString title;      // the album's
    QString performer;  // the album's
    QList<Track> tracks;
};

// Reads a sheet's bytes: UTF-8, else Windows-1254; lines ended by CR LF or
// LF. `folder` is where relative FILE names are found; empty for a sheet
// kept in its audio file, whose FILE lines are left out. A track without an
// INDEX 01 is left out, and so is a sheet file's track before any FILE
// line; tracks keep the sheet's order.
Sheet parseSheet(QByteArrayView bytes, const QString& folder);

// A track's first frame, and its end: the next track's start when that
// track is in the same file, else -1 (the file's end). `rate` is the file's
// frames per second.
std::int64_t startFrame(const Track& track, int rate);
std::int64_t endFrame(const Sheet& sheet, qsizetype index, int rate);

}  // namespace cue

#pragma once

#include "platform/cue/cue_sheet.h"

#include <QString>
#include <QStringList>

#include <optional>

// The tracks of albums kept in one audio file, as entries of the playlist.
// An entry names the track's sheet and its number: "/m/Konser.cue#3" for a
// sheet beside the audio file, "/m/Konser.flac#3" for a sheet inside it.
// Saved lists keep such entries as they are, and read them back the same.

namespace cue {

// Whether the name is a CUE sheet's (".cue").
bool isSheetName(const QString& path);

// The album that `path` holds: a sheet's tracks, or the tracks of the
// sheet inside an audio file, as entries; and the audio files they are in.
// Empty when it holds none.
struct Album {
    QStringList entries;
    QStringList files;
};
Album albumIn(const QString& path);

// The tracks in the audio file `file` that a sheet beside it gives: the
// first ".cue" in its folder whose FILE lines name it, looked for as
// "Konser.cue", then "Konser.flac.cue", then the folder's other sheets (at
// most 64, in name order). Only the tracks in that file are given; empty
// when no sheet names it.
Album albumBeside(const QString& file);

// An album's track as an entry names it.
struct AlbumTrack {
    QString file;  // the audio file it is in
    Sheet sheet;
    qsizetype index = 0;  // in sheet.tracks
};

// The track an entry names; nothing for an entry that names a file of its
// own (a file named "x#2" is that file) or no album's track.
std::optional<AlbumTrack> findAlbumTrack(const QString& entry);

}  // namespace cue

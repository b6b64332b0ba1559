#pragma once

#include <QString>
#include <QStringList>
#include <stop_token>

// The playable files under a folder, as a folder handed to the player
// becomes its entries: each folder's files in natural order ("2" before
// "10") before its sub-folders, in the same order, and so on down. Hidden
// files and folders (a name starting with ".") and folders that cannot be
// read are skipped; a folder reached again through a symbolic link is not
// read twice. A file is taken by its name's extension; none is opened.
// Names that are not UTF-8 are read as legacy_text.h says. Once `stop` is
// requested the scan ends early, with what it has found so far.
// An album kept in one file becomes its tracks, as cue/album_tracks.h
// names them (a sheet's tracks in the sheet's place, instead of the audio
// file).
QStringList playableFilesUnder(const QString& folder, std::stop_token stop = {});

// What a file handed to the player becomes: the tracks of the album it
// holds (a CUE sheet, or an audio file with its sheet inside or beside it),
// else the file itself. Raises EStreamError for a sheet with no track to play.
QStringList entriesOfFile(const QString& path);

// Whether `path` names a folder (through symbolic links).
bool isFolder(const QString& path);

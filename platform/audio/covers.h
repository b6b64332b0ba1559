#pragma once

#include <QByteArray>
#include <QString>

namespace audio {

// The largest picture taken, beside a file or into the cache.
inline constexpr qsizetype kMaxPictureBytes = 16 << 20;

// Whether the bytes start as a JPEG or a PNG picture does.
bool isPicture(const QByteArray& data);

// A "cover", "folder" or "front" picture (.jpg, .jpeg or .png; the name in
// lower case, capitalised or in capitals) beside the file at `path`, read
// from the folder's own bytes whatever their encoding. Each name is tried
// directly, so a large folder costs no more than a small one; only a
// regular file is read. Empty when there is none.
QByteArray pictureBeside(const QString& path);

// The folder the covers are kept in: $XDG_CACHE_HOME/ezgilik.
QString standardCoverCache();

// Puts a picture in `cache` under a name made of its content, unless it is
// there already, and keeps the folder small (the pictures least recently
// written go first). Only the cache's own pictures are ever replaced or
// deleted, and no symbolic link is followed; a cache that is a link or not
// the user's own folder is not used. Returns the picture's path, empty when
// it is not a picture or cannot be kept.
QString cachePicture(const QString& cache, const QByteArray& picture);

}  // namespace audio

#pragma once

#include "platform/audio/media_device.h"

#include <QString>

// The device layer's messages. Each names the file (a very long path
// shortened in its middle) and the cause.
namespace audio::messages {

QString notFound(const QString& path);
QString noPermission(const QString& path);
QString notARegularFile(const QString& path);
// A name holding a NUL character, which no file's name can: it is shown
// with the NUL as "\0".
QString nulInName(const QString& path);
QString unreadable(const QString& path, const QString& cause);
// The message for a file the system refused to give (errno `error`): not
// found, no permission, or unreadable with the cause in Turkish.
QString systemError(const QString& path, int error);
QString unknownKind(const QString& path);
QString damaged(const QString& path, const QString& cause);
QString noSoundFont(const QString& path);
QString noSoundServer(const QString& path, const QString& cause);
QString outputFailed(const QString& path, const QString& cause);

}  // namespace audio::messages

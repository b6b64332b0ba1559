#pragma once

#include <QFileInfo>
#include <QString>

// The title a track is known by: its own tag's, else its file name without
// the folder and the extension.
inline QString trackTitle(const QString& tagTitle, const QString& path)
{
    return tagTitle.isEmpty() ? QFileInfo(path).completeBaseName() : tagTitle;
}

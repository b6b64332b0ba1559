#pragma once

#include <QString>
#include <QStringList>

namespace audio {

// Where a General MIDI SoundFont is looked for, in this order.
QStringList standardSoundFontPaths();

// The first of `candidates` that is a readable file, or an empty string.
QString findSoundFont(const QStringList& candidates);

}  // namespace audio

#pragma once

#include "platform/audio/decoder.h"
#include "platform/audio/midi_file.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace audio {

// Where a General MIDI SoundFont is looked for, in this order.
QStringList standardSoundFontPaths();

// The first of `candidates` that is a readable file, or an empty string.
QString findSoundFont(const QStringList& candidates);

// Renders a MIDI file with FluidSynth in-process at `rate`, for exactly the
// length the file's tempo map gives. Throws DeviceError.
std::unique_ptr<Decoder> openMidiDecoder(const QString& path, MidiFile midi, const QString& soundFont, int rate);

}  // namespace audio

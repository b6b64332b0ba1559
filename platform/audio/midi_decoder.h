#pragma once

#include "platform/audio/decoder.h"
#include "platform/audio/midi_file.h"
#include "platform/audio/sound_fonts.h"

#include <QString>
#include <memory>

namespace audio {

// Renders a MIDI file with FluidSynth in-process at `rate`, for exactly the
// length the file's tempo map gives. Throws DeviceError.
std::unique_ptr<Decoder> openMidiDecoder(const QString& path, MidiFile midi, const QString& soundFont, int rate);

// The MIDI decoder as a run-time module of its own exposes it: FluidSynth
// and its libraries are mapped only once a MIDI file plays.
class MidiRenderer {
public:
    virtual ~MidiRenderer() = default;
    // As openMidiDecoder. Throws DeviceError, also when the module cannot
    // be loaded.
    virtual std::unique_ptr<Decoder> open(const QString& path, MidiFile midi, const QString& soundFont, int rate) = 0;
};

// The module's renderer, loaded at the first MIDI file, whichever thread
// opens it.
std::unique_ptr<MidiRenderer> createMidiModuleRenderer();

// The MIDI module's file name.
inline constexpr const char* kMidiModuleName = "libezgilik-midi.so";

}  // namespace audio

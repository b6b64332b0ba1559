// The MIDI and RMI reader on arbitrary bytes: it accepts or refuses, and
// what it accepts it reads back from its own rebuilt file the same way.

#include "platform/audio/midi_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    audio::MidiFile midi;
    try {
        midi = audio::readMidiFile(bytes);
    } catch (const audio::MidiFormatError&) {
        return 0;
    }
    if (midi.length.count() <= 0 || midi.trackCount < 1)
        std::abort();
    const audio::MidiFile again = audio::readMidiFile(midi.smf);
    if (again.smf != midi.smf || again.length != midi.length || again.trackCount != 1)
        std::abort();
    return 0;
}

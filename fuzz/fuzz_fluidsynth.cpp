// What the MIDI reader accepts, handed to FluidSynth as the player hands it:
// the rebuilt file is loaded, played and rendered for a moment.

#include "platform/audio/midi_decoder.h"
#include "platform/audio/midi_file.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <fluidsynth.h>
#include <vector>

namespace {

struct Synth {
    Synth()
    {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
        settings = new_fluid_settings();
        fluid_settings_setnum(settings, "synth.sample-rate", 44100);
        fluid_settings_setstr(settings, "player.timing-source", "sample");
        synth = new_fluid_synth(settings);
        const QString font = audio::findSoundFont(audio::standardSoundFontPaths());
        if (font.isEmpty() || fluid_synth_sfload(synth, QFile::encodeName(font).constData(), 1) == FLUID_FAILED)
            std::abort();
    }
    fluid_settings_t* settings;
    fluid_synth_t* synth;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Synth shared;
    audio::MidiFile midi;
    try {
        midi = audio::readMidiFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const audio::MidiFormatError&) {
        return 0;
    }
    fluid_player_t* player = new_fluid_player(shared.synth);
    if (fluid_player_add_mem(player, midi.smf.constData(), static_cast<size_t>(midi.smf.size())) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK)
        std::abort();  // every file the reader accepts must load
    std::vector<float> block(2 * 1024);
    for (int i = 0; i < 22; ++i)  // half a second
        fluid_synth_write_float(shared.synth, 1024, block.data(), 0, 2, block.data(), 1, 2);
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_system_reset(shared.synth);
    return 0;
}

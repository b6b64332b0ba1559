/*
 * Passes each request to open a MIDI file on to the renderer that the separate module's entry
 * creates.
 */
#include "platform/audio/midi_decoder.h"

#include "platform/audio/loaded_module.h"

namespace audio {
namespace {

class MidiModuleRenderer : public MidiRenderer {
public:
    std::unique_ptr<Decoder> open(const QString& path, MidiFile midi, const QString& soundFont, int rate) override
    {
        return loadedModule(module_).open(path, std::move(midi), soundFont, rate);
    }

private:
    // The name must match the module's extern "C" function exactly; the compiler cannot check this
    // string.
    ModuleObject<MidiRenderer> module_{kMidiModuleName, "ezgilik_create_midi_renderer"};
};

}  // namespace

std::unique_ptr<MidiRenderer> createMidiModuleRenderer()
{
    return std::make_unique<MidiModuleRenderer>();
}

}  // namespace audio

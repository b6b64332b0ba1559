// The entry of the MIDI module, which the media module loads the first time
// a MIDI file plays, so that every other file, start-up and idle memory do
// not pay for FluidSynth's libraries.

#include "platform/audio/midi_decoder.h"

namespace {

class FluidSynthRenderer : public audio::MidiRenderer {
public:
    std::unique_ptr<audio::Decoder> open(const QString& path, audio::MidiFile midi, const QString& soundFont,
                                         int rate) override
    {
        return audio::openMidiDecoder(path, std::move(midi), soundFont, rate);
    }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) audio::MidiRenderer* ezgilik_create_midi_renderer()
{
    return new FluidSynthRenderer;
}

#include "platform/audio/midi_decoder.h"

#include "platform/audio/media_device.h"
#include "platform/modules/module_object.h"

namespace audio {
namespace {

class MidiModuleRenderer : public MidiRenderer {
public:
    std::unique_ptr<Decoder> open(const QString& path, MidiFile midi, const QString& soundFont, int rate) override
    {
        QString error;
        MidiRenderer* loaded = module_.get(error);
        if (!loaded)
            throw DeviceError(error);
        return loaded->open(path, std::move(midi), soundFont, rate);
    }

private:
    ModuleObject<MidiRenderer> module_{kMidiModuleName, "ezgilik_create_midi_renderer"};
};

}  // namespace

std::unique_ptr<MidiRenderer> createMidiModuleRenderer()
{
    return std::make_unique<MidiModuleRenderer>();
}

}  // namespace audio

#include "platform/audio/decoder_opener.h"

#include "platform/audio/loaded_module.h"

namespace audio {
namespace {

// Loads the FFmpeg module at the first file that needs it, whichever thread
// opens it.
class FfmpegModuleOpener : public DecoderOpener {
public:
    std::unique_ptr<Decoder> open(const QString& path) override { return loadedModule(module_).open(path); }

private:
    ModuleObject<DecoderOpener> module_{kFfmpegModuleName, "ezgilik_create_ffmpeg_decoders"};
};

}  // namespace

std::unique_ptr<DecoderOpener> createFfmpegModuleOpener()
{
    return std::make_unique<FfmpegModuleOpener>();
}

}  // namespace audio

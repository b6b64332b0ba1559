#include "platform/audio/decoder_opener.h"

#include "platform/audio/module_object.h"

namespace audio {
namespace {

// Loads the FFmpeg module at the first file that needs it.
class FfmpegModuleOpener : public DecoderOpener {
public:
    std::unique_ptr<Decoder> open(const QString& path) override
    {
        if (!loaded_)
            loaded_ = objectFromModule<DecoderOpener>(kFfmpegModuleName, "ezgilik_create_ffmpeg_decoders");
        return loaded_->open(path);
    }

private:
    std::unique_ptr<DecoderOpener> loaded_;
};

}  // namespace

std::unique_ptr<DecoderOpener> createFfmpegModuleOpener()
{
    return std::make_unique<FfmpegModuleOpener>();
}

}  // namespace audio

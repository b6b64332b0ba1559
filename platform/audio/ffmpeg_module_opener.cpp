#include "platform/audio/decoder_opener.h"

#include "platform/audio/media_device.h"
#include "platform/modules/program_location.h"

namespace audio {
namespace {

class FfmpegModuleOpener : public DecoderOpener {
public:
    // The module stays loaded: its code runs until the process ends.
    std::unique_ptr<Decoder> open(const QString& path) override
    {
        if (!loaded_)
            loaded_ = load();
        return loaded_->open(path);
    }

private:
    static std::unique_ptr<DecoderOpener> load()
    {
        QString error;
        using Create = DecoderOpener* (*)();
        auto create =
            reinterpret_cast<Create>(programModuleEntry(kFfmpegModuleName, "ezgilik_create_ffmpeg_decoders", error));
        if (!create)
            throw DeviceError(error);
        return std::unique_ptr<DecoderOpener>(create());
    }

    std::unique_ptr<DecoderOpener> loaded_;
};

}  // namespace

std::unique_ptr<DecoderOpener> createFfmpegModuleOpener()
{
    return std::make_unique<FfmpegModuleOpener>();
}

}  // namespace audio

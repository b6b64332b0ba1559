#include "platform/audio/system_media_devices.h"

#include "platform/modules/program_location.h"

namespace audio {
namespace {

class LazyMediaDevices : public MediaDeviceFactory {
public:
    // The module stays loaded: its code runs until the process ends.
    std::unique_ptr<MediaDevice> open(const QString& path) override
    {
        if (!loaded_)
            loaded_ = load();
        return loaded_->open(path);
    }

private:
    static std::unique_ptr<MediaDeviceFactory> load()
    {
        QString error;
        using Create = MediaDeviceFactory* (*)();
        auto create =
            reinterpret_cast<Create>(programModuleEntry(kMediaModuleName, "ezgilik_create_media_devices", error));
        if (!create)
            throw DeviceError(error);
        return std::unique_ptr<MediaDeviceFactory>(create());
    }

    std::unique_ptr<MediaDeviceFactory> loaded_;
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<LazyMediaDevices>();
}

}  // namespace audio

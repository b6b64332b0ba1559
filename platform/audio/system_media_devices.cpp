#include "platform/audio/system_media_devices.h"

#include "platform/modules/module_object.h"

namespace audio {
namespace {

// Loads the media module at the first open, whichever thread opens.
class LazyMediaDevices : public MediaDeviceFactory {
public:
    std::unique_ptr<MediaDevice> open(const QString& path) override
    {
        QString error;
        MediaDeviceFactory* loaded = module_.get(error);
        if (!loaded)
            throw DeviceError(error);
        return loaded->open(path);
    }

private:
    ModuleObject<MediaDeviceFactory> module_{kMediaModuleName, "ezgilik_create_media_devices"};
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<LazyMediaDevices>();
}

}  // namespace audio

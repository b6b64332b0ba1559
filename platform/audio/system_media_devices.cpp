#include "platform/audio/system_media_devices.h"

#include "platform/modules/module_object.h"

namespace audio {
namespace {

// Loads the media module at the first open, whichever thread opens.
class LazyMediaDevices : public MediaDeviceFactory {
public:
    std::unique_ptr<MediaDevice> open(const QString& path) override { return loaded().open(path); }
    std::unique_ptr<MediaDevice> openAfter(const QString& path, MediaDevice& current) override
    {
        return loaded().openAfter(path, current);
    }

private:
    MediaDeviceFactory& loaded()
    {
        QString error;
        MediaDeviceFactory* factory = module_.get(error);
        if (!factory)
            throw DeviceError(error);
        return *factory;
    }

    ModuleObject<MediaDeviceFactory> module_{kMediaModuleName, "ezgilik_create_media_devices"};
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<LazyMediaDevices>();
}

}  // namespace audio

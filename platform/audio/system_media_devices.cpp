#include "platform/audio/system_media_devices.h"

#include "platform/audio/module_object.h"

namespace audio {
namespace {

// Loads the media module at the first open.
class LazyMediaDevices : public MediaDeviceFactory {
public:
    std::unique_ptr<MediaDevice> open(const QString& path) override
    {
        if (!loaded_)
            loaded_ = objectFromModule<MediaDeviceFactory>(kMediaModuleName, "ezgilik_create_media_devices");
        return loaded_->open(path);
    }

private:
    std::unique_ptr<MediaDeviceFactory> loaded_;
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<LazyMediaDevices>();
}

}  // namespace audio

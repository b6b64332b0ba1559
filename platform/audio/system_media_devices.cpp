/*
 * Puts off loading the media module: createSystemMediaDevices just builds a LazyMediaDevices,
 * whose open and openAfter both reach the real factory through loadedModule and the one module_
 * member they share.
 */
#include "platform/audio/system_media_devices.h"

#include "platform/audio/loaded_module.h"

namespace audio {
namespace {

// Loads the media module at the first open, whichever thread opens.
class LazyMediaDevices : public MediaDeviceFactory {
public:
    std::unique_ptr<MediaDevice> open(const QString& path) override { return loadedModule(module_).open(path); }
    std::unique_ptr<MediaDevice> openAfter(const QString& path, MediaDevice& current) override
    {
        return loadedModule(module_).openAfter(path, current);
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

#include "platform/mixer/volume_devices.h"

#include "platform/modules/module_object.h"

#include <future>

namespace mixer {
namespace {

// Stands for the sound server's devices until they are known; the mixer
// module is loaded and connected on a thread started at once.
class DeferredVolumeDevices : public VolumeDevices {
public:
    DeferredVolumeDevices() : loaded_(std::async(std::launch::async, [this] { return load(); })) {}

    int deviceCount(DeviceKind kind) override { return devices() ? devices()->deviceCount(kind) : 0; }
    bool supportsVolume(DeviceKind kind, int id) override
    {
        return devices() && devices()->supportsVolume(kind, id);
    }
    std::uint32_t volume(DeviceKind kind, int id) override { return devices() ? devices()->volume(kind, id) : 0; }
    void setVolume(DeviceKind kind, int id, std::uint32_t word) override
    {
        if (devices())
            devices()->setVolume(kind, id, word);
    }

private:
    // None until the module is loaded: the caller never waits for it.
    VolumeDevices* devices()
    {
        if (loaded_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        return loaded_.get();
    }

    // Without the module there are no devices, as without a sound server.
    VolumeDevices* load()
    {
        QString error;
        return module_.get(error);
    }

    ModuleObject<VolumeDevices> module_{kMixerModuleName, "ezgilik_create_volume_devices"};
    std::shared_future<VolumeDevices*> loaded_;  // after module_: waited for before it goes
};

}  // namespace

std::unique_ptr<VolumeDevices> createSystemVolumeDevices()
{
    return std::make_unique<DeferredVolumeDevices>();
}

}  // namespace mixer

#include "platform/mixer/volume_devices.h"

#include "platform/modules/program_location.h"

#include <future>

namespace mixer {
namespace {

// Stands for the sound server's devices until they are known; the mixer
// module is loaded and connected on a thread started at once.
class DeferredVolumeDevices : public VolumeDevices {
public:
    DeferredVolumeDevices() : loaded_(std::async(std::launch::async, &DeferredVolumeDevices::load)) {}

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
        return loaded_.get().get();
    }

    // Without the module there are no devices, as without a sound server.
    static std::shared_ptr<VolumeDevices> load()
    {
        QString error;
        using Create = VolumeDevices* (*)();
        auto create =
            reinterpret_cast<Create>(programModuleEntry(kMixerModuleName, "ezgilik_create_volume_devices", error));
        return create ? std::shared_ptr<VolumeDevices>(create()) : nullptr;
    }

    std::shared_future<std::shared_ptr<VolumeDevices>> loaded_;
};

}  // namespace

std::unique_ptr<VolumeDevices> createSystemVolumeDevices()
{
    return std::make_unique<DeferredVolumeDevices>();
}

}  // namespace mixer

#pragma once

#include <cstdint>
#include <memory>

namespace mixer {

// The three kinds of output device whose volume the system offers.
enum class DeviceKind { Cd = 0, Wave = 1, Midi = 2 };

// The system volume as the volume component sees it: per kind a number of
// devices (identifiers 0 to count - 1), whether each supports volume
// control, and a 32-bit volume word: low 16 bits the left channel, high 16
// bits the right, each 0 (silence) to 0xFFFF (full). Called from the
// user-interface thread; no call blocks for long.
class VolumeDevices {
public:
    virtual ~VolumeDevices() = default;
    virtual int deviceCount(DeviceKind kind) = 0;
    // False also when the query fails.
    virtual bool supportsVolume(DeviceKind kind, int id) = 0;
    // 0 when the read fails.
    virtual std::uint32_t volume(DeviceKind kind, int id) = 0;
    // A failed write leaves the device as it was.
    virtual void setVolume(DeviceKind kind, int id, std::uint32_t word) = 0;
};

// The system's volume devices: the sound server's default sink, whichever
// it is at the moment, is the wave-output device. The connection is made on a thread of its
// own from the moment this is called, so start-up does not wait for it;
// without a sound server there are no devices.
std::unique_ptr<VolumeDevices> createSystemVolumeDevices();

// The mixer module's file name.
inline constexpr const char* kMixerModuleName = "libezgilik-mixer.so";

}  // namespace mixer

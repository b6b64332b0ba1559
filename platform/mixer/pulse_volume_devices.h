#pragma once

#include "platform/mixer/volume_devices.h"

#include <cstdint>
#include <memory>

namespace mixer {

// The sound server's default sink as the one wave-output device (identifier
// 0), whichever sink is the default at the moment: it follows the default
// as it moves, and sinks as they come and go. Its volume is kept up to date
// from the server's change events. CD and MIDI have no devices here. The
// connection is made in the background and made again when the server comes
// back; while it is not ready, or the server has no sink, there is no device.
std::unique_ptr<VolumeDevices> createPulseVolumeDevices();

// A channel volume of the server (where 0x10000 is 100 %) as 0 to 0xFFFF,
// and back; rounded so that every word the component writes reads back as
// the same byte.
std::uint16_t channelWordFromServer(std::uint32_t serverVolume);
std::uint32_t serverVolumeFromChannelWord(std::uint16_t word);

}  // namespace mixer

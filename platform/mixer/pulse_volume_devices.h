#pragma once

#include "platform/mixer/volume_devices.h"

#include <cstdint>
#include <memory>

namespace mixer {

// The sound server's sinks as wave-output devices, the default sink first,
// as they were when the connection was made. Volumes are kept up to date
// from the server's change events. CD and MIDI have no devices here. The
// connection is made in the background and made again when the server comes
// back; until it is ready there are no devices.
std::unique_ptr<VolumeDevices> createPulseVolumeDevices();

// A channel volume of the server (where 0x10000 is 100 %) as 0 to 0xFFFF,
// and back; rounded so that every word the component writes reads back as
// the same byte.
std::uint16_t channelWordFromServer(std::uint32_t serverVolume);
std::uint32_t serverVolumeFromChannelWord(std::uint16_t word);

}  // namespace mixer

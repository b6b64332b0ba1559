#pragma once

#include "platform/audio/media_device.h"

#include <memory>

namespace audio {

// The media devices the program ships with.
std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices();

}  // namespace audio

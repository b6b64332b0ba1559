#pragma once

#include "platform/audio/media_device.h"

#include <memory>

namespace audio {

// The media devices the program ships with. The media module that holds the
// decoders and the sound server's output is loaded at the first open, from
// the folder of the program file.
std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices();

// The media module's file name.
inline constexpr const char* kMediaModuleName = "libezgilik-media.so";

}  // namespace audio

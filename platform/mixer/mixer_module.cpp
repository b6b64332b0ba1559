// The entry of the mixer module, which the program loads on a thread of its
// own at start, so that the sound server's client library and connection
// do not delay the first window.

#include "platform/mixer/pulse_volume_devices.h"

extern "C" __attribute__((visibility("default"))) mixer::VolumeDevices* ezgilik_create_volume_devices()
{
    return mixer::createPulseVolumeDevices().release();
}

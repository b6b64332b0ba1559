// The entry of the media module, which the program loads at its first play
// so that start-up does not pay for the decoders and the sound server's
// client library.

#include "platform/audio/file_media_devices.h"

extern "C" __attribute__((visibility("default"))) audio::MediaDeviceFactory* ezgilik_create_media_devices()
{
    return audio::createFileMediaDevices().release();
}

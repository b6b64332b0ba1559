#pragma once

#include "platform/audio/media_device.h"
#include "platform/modules/module_object.h"

namespace audio {

// The object of one of the media layer's run-time modules, loaded at the
// first call; DeviceError with the loader's message when it cannot be had.
template <typename T>
T& loadedModule(ModuleObject<T>& module)
{
    QString error;
    T* object = module.get(error);
    if (!object)
        throw DeviceError(error);
    return *object;
}

}  // namespace audio

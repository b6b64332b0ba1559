#pragma once

#include "platform/audio/media_device.h"
#include "platform/modules/program_location.h"

#include <memory>

namespace audio {

// The object that a run-time module's entry `create` (a function taking
// nothing and returning a new T) makes. The module stays loaded: its code
// runs until the process ends. Throws DeviceError when the module or its
// entry cannot be had.
template <typename T>
std::unique_ptr<T> objectFromModule(const char* fileName, const char* create)
{
    QString error;
    auto entry = reinterpret_cast<T* (*)()>(programModuleEntry(fileName, create, error));
    if (!entry)
        throw DeviceError(error);
    return std::unique_ptr<T>(entry());
}

}  // namespace audio

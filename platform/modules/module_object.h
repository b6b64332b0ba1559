#pragma once

#include "platform/modules/program_location.h"

#include <QString>
#include <memory>
#include <mutex>

// The object that one of the program's run-time modules makes through its
// entry `create` (a function taking nothing and returning a new T), loaded
// the first time it is asked for. Any thread may ask: the module is loaded
// once, under a lock, and a caller that comes meanwhile waits for it.
template <typename T>
class ModuleObject {
public:
    ModuleObject(const char* fileName, const char* create) : fileName_(fileName), create_(create) {}
    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;

    // The object; nullptr, with `error` set for the user, when the module
    // or its entry cannot be had. A load that failed is tried again at the
    // next call.
    T* get(QString& error)
    {
        std::lock_guard lock(mutex_);
        if (!object_) {
            auto create = reinterpret_cast<T* (*)()>(programModuleEntry(fileName_, create_, error));
            if (create)
                object_.reset(create());
        }
        return object_.get();
    }

private:
    const char* const fileName_;
    const char* const create_;
    std::mutex mutex_;
    std::unique_ptr<T> object_;  // guarded by mutex_; once set, it stays
};

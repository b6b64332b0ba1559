#include "platform/audio/system_media_devices.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace audio {
namespace {

class LazyMediaDevices : public MediaDeviceFactory {
public:
    // The module stays loaded: its code runs until the process ends.
    std::unique_ptr<MediaDevice> open(const QString& path) override
    {
        if (!loaded_)
            loaded_ = load();
        return loaded_->open(path);
    }

private:
    static std::unique_ptr<MediaDeviceFactory> load()
    {
        const QString file = QCoreApplication::applicationDirPath() + "/" + kMediaModuleName;
        void* module = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw DeviceError(QStringLiteral("Ses kitaplığı yüklenemedi: %1").arg(QString::fromLocal8Bit(dlerror())));
        using Create = MediaDeviceFactory* (*)();
        auto create = reinterpret_cast<Create>(dlsym(module, "ezgilik_create_media_devices"));
        if (!create)
            throw DeviceError(QStringLiteral("Ses kitaplığı bozuk: %1").arg(file));
        return std::unique_ptr<MediaDeviceFactory>(create());
    }

    std::unique_ptr<MediaDeviceFactory> loaded_;
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<LazyMediaDevices>();
}

}  // namespace audio

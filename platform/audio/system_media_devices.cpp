#include "platform/audio/system_media_devices.h"

#include <QFileInfo>

namespace audio {
namespace {

class NoAudioDevices : public MediaDeviceFactory {
public:
    std::unique_ptr<MediaDevice> open(const QString& path) override
    {
        throw DeviceError(QStringLiteral("\"%1\" çalınamıyor: bu sürümde ses çıkışı yok")
                              .arg(QFileInfo(path).fileName()));
    }
};

}  // namespace

std::unique_ptr<MediaDeviceFactory> createSystemMediaDevices()
{
    return std::make_unique<NoAudioDevices>();
}

}  // namespace audio

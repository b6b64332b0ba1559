#pragma once

#include "platform/audio/media_device.h"

#include <QStringList>
#include <memory>

namespace audio {

class AudioSink;

// Opens files by their content: WAV and other PCM containers, MP3, MIDI and
// RMI. The extension only breaks ties between kinds that accept the content.
class FileMediaDevices : public MediaDeviceFactory {
public:
    // `soundFonts` are the places to look for a General MIDI SoundFont, in
    // order.
    FileMediaDevices(std::unique_ptr<AudioSink> sink, QStringList soundFonts);
    ~FileMediaDevices() override;

    std::unique_ptr<MediaDevice> open(const QString& path) override;

private:
    std::unique_ptr<AudioSink> sink_;
    QStringList soundFonts_;
};

// The sound server's output and the standard SoundFont places.
std::unique_ptr<MediaDeviceFactory> createFileMediaDevices();

}  // namespace audio

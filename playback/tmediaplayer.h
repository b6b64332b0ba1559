#pragma once

#include "platform/audio/track_tags.h"

#include <QObject>
#include <QString>
#include <memory>

namespace audio {
class MediaDevice;
class MediaDeviceFactory;
}

// The media player: plays one file at a time through the device that suits
// it. Times are milliseconds. Errors are EMCIDeviceError.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner);
    ~TMediaPlayer() override;  // closes a device that is still open

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // Closes the open device, then opens FileName; the position is then at
    // the start. On failure no device is open.
    void Open();
    // Starts playback from the current position; returns at once.
    void Play();
    // Stops playback and closes the device; nothing when none is open.
    void Close();
    // Pauses a playing device, resumes a paused one, else does nothing.
    void Pause();
    int Length() const;
    // The current position, 0 when no device is open.
    int Position() const;

    bool DeviceOpen() const { return device_ != nullptr; }

    // What the open device does; mpNotReady while none is open.
    enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpPaused };
    TMPModes Mode() const;
    // What the open track's own tags say (title, artist, album); empty when
    // they say nothing or no device is open.
    audio::TrackTags Tags() const;

private:
    const audio::MediaDevice& openDevice() const;

    std::unique_ptr<audio::MediaDeviceFactory> devices_;
    std::unique_ptr<audio::MediaDevice> device_;
    QString fileName_;
};

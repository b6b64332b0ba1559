#pragma once

#include "platform/audio/track_tags.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

namespace audio {
class MediaDevice;
class MediaDeviceFactory;
}
class PlaybackCore;

// The media player: plays one file at a time through the device that suits
// it, by way of the playback core. Times are milliseconds. Errors are
// EMCIDeviceError.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner);
    ~TMediaPlayer() override;  // closes a device that is still open

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // Closes the open device, then opens FileName aside. A file that opens
    // within OpenGrace is open when this returns, or its error raised with
    // no device open; a slower one goes on opening (Opening()), and Opened
    // tells how it ended.
    void Open();
    // Starts playback from the current position; returns at once.
    void Play();
    // Stops playback and closes the device, and abandons an open under way;
    // nothing when there is neither.
    void Close();
    // Pauses a playing device, resumes a paused one, else does nothing.
    // While a file opens, decides whether it starts paused (each call turns
    // that over).
    void Pause();
    int Length() const;
    // The current position, 0 when no device is open.
    int Position() const;

    bool DeviceOpen() const;
    bool Opening() const;

    // What the open device does; mpNotReady while none is open.
    enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpPaused };
    TMPModes Mode() const;
    // What the open track's own tags say (title, artist, album); empty when
    // they say nothing or no device is open.
    audio::TrackTags Tags() const;

    // How long Open waits for a file before it leaves it opening.
    static constexpr std::chrono::milliseconds kOpenGrace{50};
    void SetOpenGrace(std::chrono::milliseconds grace) { openGrace_ = grace; }

    // The state and the track, for those who show them.
    PlaybackCore& Core() const { return *core_; }

signals:
    // A file that Open left opening has opened (`error` empty), or failed
    // with `error` and no device open. Not sent when a later Open or Close
    // has taken its place.
    void Opened(const QString& error);

private:
    const audio::MediaDevice& openDevice() const;

    PlaybackCore* core_;
    QString fileName_;
    std::chrono::milliseconds openGrace_ = kOpenGrace;
};

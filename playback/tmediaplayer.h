#pragma once

#include "platform/audio/track_tags.h"

#include <QObject>
#include <QString>
#include <memory>

namespace audio {
class MediaDevice;
class MediaDeviceFactory;
}
class PlaybackController;
class PlaybackCore;

// The media player: plays one file at a time through the device that suits
// it, by way of the playback controller, which keeps the rules of what
// plays. Times are milliseconds. Errors are EMCIDeviceError.
class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    TMediaPlayer(std::unique_ptr<audio::MediaDeviceFactory> devices, QObject* owner);
    ~TMediaPlayer() override;  // closes a device that is still open

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    // Closes the open device, then opens FileName aside (Opening()); the
    // controller's trackOpened, or its error box, tells how it ended.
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

    // The rules of what plays, and the state and the track for those who
    // show them.
    PlaybackController& Controller() const { return *controller_; }
    PlaybackCore& Core() const;

private:
    const audio::MediaDevice& openDevice() const;

    PlaybackController* controller_;
    QString fileName_;
};

#pragma once

#include "platform/audio/track_tags.h"

#include <QString>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace audio {

// An error of the device layer, with a message for the user that names the
// file and the cause.
class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One opened medium. It is made and destroyed on a thread of the playback
// core's, never the window's: its end waits for its decoder, whose read may
// hang on a network share. In between, every call comes from the window's
// thread. Playback itself runs in the background.
class MediaDevice {
public:
    enum class Mode { Stopped, Playing, Paused };

    virtual ~MediaDevice() = default;  // stops playback and returns when done

    // Starts playback from the current position and returns at once.
    virtual void play() = 0;
    virtual void pause() = 0;
    // Plays on from where pause() left it.
    virtual void resume() = 0;
    virtual Mode mode() const = 0;

    // Throws DeviceError once the device can play no more (its sound
    // server has gone for good).
    virtual std::chrono::milliseconds length() const = 0;
    // Equals length() once playback has run to the end.
    virtual std::chrono::milliseconds position() const = 0;
    // What the file's own tags say of it.
    virtual TrackTags tags() const = 0;
    // True when the device was opened after another and plays on from that
    // one's last frame by itself, in the same stream; false when it waits
    // for play().
    virtual bool follows() const { return false; }
};

// Opens the device that suits a file. Throws DeviceError when the file cannot
// be opened; never blocks on a path that is not a regular file. Called on
// the playback core's threads, several at once when a later open replaces
// one still under way.
class MediaDeviceFactory {
public:
    virtual ~MediaDeviceFactory() = default;
    virtual std::unique_ptr<MediaDevice> open(const QString& path) = 0;
    // Opens `path` to follow `current`, a device this factory opened: where
    // the two agree in rate and channels its sound follows on from
    // current's last frame (follows()); else it is opened as open() does.
    // `current` stays alive meanwhile, and the window's thread may use it.
    virtual std::unique_ptr<MediaDevice> openAfter(const QString& path, MediaDevice& current)
    {
        (void)current;
        return open(path);
    }
};

}  // namespace audio

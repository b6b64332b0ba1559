#pragma once

#include "platform/audio/media_device.h"

#include <QHash>
#include <QStringList>
#include <memory>
#include <mutex>

// A media device whose length and position the test sets. Every call on the
// devices is written to a shared log ("open a.mp3", "play", "pause",
// "resume", "close a.mp3"; "ahead b.mp3" for a track opened to follow the
// open one, which it does by itself).
struct ScriptedMediaState {
    QStringList log;
    // Files that fail to open, with the device layer's message.
    QHash<QString, QString> failures;
    // Lengths of the files, in milliseconds; 1000 for any other file.
    QHash<QString, int> lengths;
    // Title and artist tags of the files; none for any other file.
    QHash<QString, QString> titles;
    QHash<QString, QString> artists;
    // The open device's position in milliseconds, set by the test.
    int position = 0;
    QString openFile;

    // A device is closed on a thread of the playback core's: its end writes
    // the log and openFile under this lock, and counts itself out of
    // `alive`, the devices made and not yet closed.
    std::mutex mutex;
    int alive = 0;
    int aliveDevices()
    {
        std::lock_guard lock(mutex);
        return alive;
    }
};

class ScriptedMediaDevices : public audio::MediaDeviceFactory {
public:
    explicit ScriptedMediaDevices(std::shared_ptr<ScriptedMediaState> state) : state_(std::move(state)) {}
    std::unique_ptr<audio::MediaDevice> open(const QString& path) override;
    std::unique_ptr<audio::MediaDevice> openAfter(const QString& path, audio::MediaDevice& current) override;

private:
    std::shared_ptr<ScriptedMediaState> state_;
};

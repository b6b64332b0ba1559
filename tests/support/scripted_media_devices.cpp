/*
 * Plays no sound: each device made here reports its calls to one ScriptedMediaState and takes its
 * length, position and tags from it. The factory logs the request, throws if the test listed the
 * path as failing, and otherwise makes a ScriptedDevice, which counts itself in and, when
 * destroyed, out.
 */
#include "tests/support/scripted_media_devices.h"

namespace {

class ScriptedDevice : public audio::MediaDevice {
public:
    ScriptedDevice(std::shared_ptr<ScriptedMediaState> state, QString path, int length, bool follows = false)
        : state_(std::move(state)), path_(std::move(path)), length_(length), follows_(follows)
    {
        std::lock_guard lock(state_->mutex);
        // One that follows is not yet what plays.
        if (!follows_) {
            state_->openFile = path_;
            state_->position = 0;
        } else {
            // It starts by itself after the current track, so it reports Playing without a play()
            // call.
            mode_ = Mode::Playing;
        }
        ++state_->alive;
    }
    ~ScriptedDevice() override
    {
        std::lock_guard lock(state_->mutex);
        state_->log << QStringLiteral("close ") + path_;
        // A new file may already be open when the old device closes: after opening a, then b,
        // closing a leaves b as openFile.
        if (state_->openFile == path_)
            state_->openFile.clear();
        --state_->alive;
    }

    void play() override
    {
        state_->log << QStringLiteral("play");
        mode_ = Mode::Playing;
    }
    void pause() override
    {
        state_->log << QStringLiteral("pause");
        mode_ = Mode::Paused;
    }
    void resume() override
    {
        state_->log << QStringLiteral("resume");
        mode_ = Mode::Playing;
    }
    Mode mode() const override { return mode_; }
    std::chrono::milliseconds length() const override { return std::chrono::milliseconds(length_); }
    // The position is shared by all devices, so setting it in the state moves whichever one is
    // asked.
    std::chrono::milliseconds position() const override { return std::chrono::milliseconds(state_->position); }
    bool follows() const override { return follows_; }
    audio::TrackTags tags() const override
    {
        audio::TrackTags tags;
        tags.title = state_->titles.value(path_);
        tags.artist = state_->artists.value(path_);
        return tags;
    }

private:
    std::shared_ptr<ScriptedMediaState> state_;
    QString path_;
    int length_;
    bool follows_;
    Mode mode_ = Mode::Stopped;
};

}  // namespace

std::unique_ptr<audio::MediaDevice> ScriptedMediaDevices::open(const QString& path)
{
    {
        // The lock ends with this block because the ScriptedDevice constructor takes the same
        // mutex, which is not recursive.
        std::lock_guard lock(state_->mutex);
        state_->log << QStringLiteral("open ") + path;
    }
    // A failed open leaves its "open" line in the log but no "close", and `alive` is unchanged.
    if (state_->failures.contains(path))
        throw audio::DeviceError(state_->failures.value(path));
    // The length is fixed here; a later change to `lengths` affects only devices opened
    // afterwards.
    return std::make_unique<ScriptedDevice>(state_, path, state_->lengths.value(path, 1000));
}

std::unique_ptr<audio::MediaDevice> ScriptedMediaDevices::openAfter(const QString& path, audio::MediaDevice&)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->log << QStringLiteral("ahead ") + path;
    }
    if (state_->failures.contains(path))
        throw audio::DeviceError(state_->failures.value(path));
    return std::make_unique<ScriptedDevice>(state_, path, state_->lengths.value(path, 1000), true);
}

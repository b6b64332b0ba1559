#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace audio {
class MediaDevice;
class MediaDeviceFactory;
}

// What plays: the open track, the track being opened, and the state they
// make. Every call comes from the window's thread and returns at once;
// opening and closing a track run on threads of their own, so a file on a
// slow folder never holds the window, and a command that comes meanwhile
// acts at once: a later open replaces the pending one (the latest wins),
// close abandons it, pause applies once the track is open.
class PlaybackCore : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Opening, Playing, Paused };

    // How a settled open ended: `error` is the device layer's message
    // (empty when it gave none) when the track did not open.
    struct Outcome {
        bool opened = false;
        QString error;
    };

    explicit PlaybackCore(std::shared_ptr<audio::MediaDeviceFactory> devices, QObject* parent = nullptr);
    // Abandons a pending open (what it opens is closed aside) and closes the
    // open track aside.
    ~PlaybackCore() override;

    // Starts opening `path` aside, the open track being closed there first,
    // and returns the request's generation, which counts every request. A
    // pending request is abandoned: its result, whenever it comes, is
    // dropped and its track closed off this thread.
    quint64 open(const QString& path);
    // Waits at most `grace` for the pending open, without turning the event
    // loop, and takes its result when it came: a file that opens at once is
    // then open as if opening had not gone aside. Nothing when no open is
    // pending or it takes longer; openEnded then tells its end.
    std::optional<Outcome> settle(std::chrono::milliseconds grace);
    // Closes the open track, off this thread (it falls silent at once; its
    // decoder may be held in a read that hangs), and abandons a pending
    // open.
    void close();

    // Starts the open track from its position; pause() pauses a playing
    // track and resumes a paused one. While a track opens, pause() decides
    // whether it starts paused (each call turns that over).
    void play();
    void pause();

    State state() const;
    // Whether the track being opened is to start paused.
    bool startsPaused() const { return pauseWhenOpen_; }
    // The open track's file, or the file being opened; empty for none.
    QString track() const;
    // The open track; null while none is.
    audio::MediaDevice* device() const { return device_.get(); }

signals:
    // The open of `generation`, which settle() did not take, has ended;
    // no command has replaced or abandoned it.
    void openEnded(quint64 generation, const PlaybackCore::Outcome& outcome);
    // The state, the track, or whether the track being opened starts
    // paused, has changed.
    void changed();

private:
    struct Request;
    // Takes the pending open's result once its thread has posted it.
    Q_INVOKABLE void takeEnded();
    Outcome apply(Request& request);
    void abandonPending();
    void announce();

    const std::shared_ptr<audio::MediaDeviceFactory> devices_;
    std::unique_ptr<audio::MediaDevice> device_;
    QString deviceTrack_;
    std::shared_ptr<Request> pending_;  // the open under way; null for none
    quint64 generation_ = 0;
    bool pauseWhenOpen_ = false;
    // What the last changed() told.
    State shownState_ = State::Stopped;
    QString shownTrack_;
    bool shownPaused_ = false;
};

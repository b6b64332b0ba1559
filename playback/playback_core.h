#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

namespace audio {
class MediaDevice;
class MediaDeviceFactory;
}

// What plays: the open track, the track being opened, the track opened
// ahead to follow the open one, and the state they make. Every call comes
// from the window's thread and returns at once; opening and closing a track
// run on threads of their own, so a file on a slow folder never holds the
// window, and a command that comes meanwhile acts at once: a later open
// replaces the pending one (the latest wins), close abandons it, pause
// applies once the track is open. An open always ends through openEnded,
// however fast it was.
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
    // Abandons a pending open and the track ahead (what they open is closed
    // aside) and closes the open track aside.
    ~PlaybackCore() override;

    // Starts opening `path` aside, the open track being closed there first,
    // and returns the request's generation, which counts every request. A
    // pending request is abandoned: its result, whenever it comes, is
    // dropped and its track closed off this thread. With `takeAhead`, the
    // track opened ahead is taken when it is `path`'s: it goes on sounding,
    // or is still being opened, and its open ends as any other; else the
    // track ahead is dropped.
    quint64 open(const QString& path, bool takeAhead = false);
    // Opens `path` aside to follow the open track, which plays on: its
    // first frame follows the open track's last in the same stream where
    // the two formats agree, else it starts once the open track has ended.
    // At most one track is ahead: nothing while one is, or while an open is
    // pending or no track is open. A track ahead that fails to open is
    // kept as failed, so that it is not tried again, until the next open.
    void openAhead(const QString& path);
    // The file of the track ahead; empty for none.
    QString ahead() const;
    // Closes the open track and the track ahead, off this thread (they fall
    // silent at once; a decoder may be held in a read that hangs), and
    // abandons a pending open.
    void close();

    // Starts the open track from its position; pause() pauses what sounds
    // (the open track, or the track ahead once it has taken over) and
    // resumes what is paused. While a track opens, pause() decides whether
    // it starts paused (each call turns that over).
    void play();
    void pause();

    // What is heard: while the open track has ended and the track ahead
    // sounds, the track ahead's state.
    State state() const;
    // Whether the track being opened is to start paused.
    bool startsPaused() const { return pauseWhenOpen_; }
    // The open track's file, or the file being opened; empty for none.
    QString track() const;
    // The open track; null while none is.
    audio::MediaDevice* device() const { return device_.get(); }

signals:
    // The open of `generation` has ended; no command has replaced or
    // abandoned it.
    void openEnded(quint64 generation, const PlaybackCore::Outcome& outcome);
    // The state, the track, or whether the track being opened starts
    // paused, has changed.
    void changed();

private:
    struct Request;
    // Takes what the opens aside have posted once their threads are done.
    Q_INVOKABLE void takeEnded();
    std::shared_ptr<Request> startRequest(const QString& path, std::shared_ptr<audio::MediaDevice> after,
                                          std::shared_ptr<audio::MediaDevice> closing);
    Outcome apply(Request& request);
    void abandon(std::shared_ptr<Request>& request);
    // The track ahead, once opened; null before, or when it failed.
    audio::MediaDevice* aheadDevice() const;
    // Whether the track ahead sounds: the open track has ended and the one
    // ahead plays on in its stream or has been started after it.
    bool aheadSounds() const;
    // What pause() and state() act on: the track ahead once it sounds, else
    // the open track; null for none.
    audio::MediaDevice* soundingDevice() const;
    // Starts a track ahead in a stream of its own once the open track has
    // ended.
    void startAheadWhenDue();
    void announce();

    const std::shared_ptr<audio::MediaDeviceFactory> devices_;
    // Shared with the thread that opens the track ahead, which needs the
    // open track alive until it is done.
    std::shared_ptr<audio::MediaDevice> device_;
    QString deviceTrack_;
    std::shared_ptr<Request> pending_;  // the open under way; null for none
    std::shared_ptr<Request> ahead_;    // the track ahead; null for none
    bool aheadStarted_ = false;         // a track ahead in its own stream has been started
    QTimer aheadStart_;                 // while such a track waits for the open one to end
    quint64 generation_ = 0;
    bool pauseWhenOpen_ = false;
    // What the last changed() told.
    State shownState_ = State::Stopped;
    QString shownTrack_;
    bool shownPaused_ = false;
};

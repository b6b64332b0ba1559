#pragma once

#include "playback/playback_core.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

namespace audio {
class MediaDeviceFactory;
}

// The playback rules of the window's transport, in one place: whether the
// player is to play (what the window's handlers call the play state), the
// end-of-track advance and what follows when its open fails, and the track
// opened ahead for it, so that the next entry sounds right after the last
// frame of the one that ends. It owns the playback core. Window's thread
// only.
class PlaybackController : public QObject {
    Q_OBJECT
public:
    // What the controller asks of the list it plays: how many entries it
    // has, and the entry the end-of-track advance would start now (empty
    // for none).
    struct Playlist {
        std::function<int()> count;
        std::function<QString()> nextEntry;
    };

    // What the listener hears, as every view of the player shows it.
    enum class State { Stopped, Opening, Playing, Paused };

    explicit PlaybackController(std::shared_ptr<audio::MediaDeviceFactory> devices, QObject* parent = nullptr);

    void setPlaylist(Playlist playlist) { playlist_ = std::move(playlist); }
    // Whether the entry the advance would start is opened ahead of the
    // playing track's end, so that it follows with no gap (it is by
    // default).
    void setLooksAhead(bool looks);
    PlaybackCore& core() { return core_; }
    const PlaybackCore& core() const { return core_; }

    // The play state: whether the player is to be playing.
    bool playing() const { return playing_; }
    void setPlaying(bool playing);

    State heard() const;
    // Whether a track plays, is paused or is being opened while the player
    // is to play: what the stop and pause buttons act on.
    bool sounding() const;

    // The play steps begin: an entry is about to be opened, by the
    // end-of-track advance (inside advance()) or by a command.
    void entryStarts();
    // Opens `path` as the play steps do: the end-of-track advance takes the
    // track opened ahead when it is this entry; anything else drops it.
    void open(const QString& path);
    // Closes what plays or opens, and forgets a failed advance.
    void close();

    // Whether the end-of-track advance is starting its play attempt now.
    bool advancing() const { return advancing_; }
    // Whether the last advance failed, so that the next tick tries the
    // entry after it at once.
    bool advanceFailed() const { return advanceFailed_; }
    // Runs the end-of-track advance's play attempt. A failure counts as a
    // track that has ended, so the next tick moves on again, with one box
    // at a time while the music goes on; after a whole round of failures
    // the player stops. When the list was emptied meanwhile, the player
    // stops and the error goes on, once.
    void advance(const std::function<void()>& play);

signals:
    // An entry's open has ended well: the play steps after the open follow.
    void trackOpened();
    // What heard() gives may have changed.
    void changed();

private:
    void openEnded(const PlaybackCore::Outcome& outcome);
    void countFailure(const std::exception_ptr& error);
    // Opens the entry the advance would start, once the track that plays
    // is near its end.
    void lookAhead();

    PlaybackCore core_;
    Playlist playlist_;
    // Runs while a track is open and no track is ahead of it.
    QTimer lookAhead_;
    bool looksAhead_ = true;
    bool playing_ = false;
    // The end-of-track advance: whether it is starting the play attempt
    // now, whether the open under way is its, whether its last attempt
    // failed, how many have failed in a row, and whether one of their boxes
    // is open.
    bool advancing_ = false;
    bool openByAdvance_ = false;
    bool advanceFailed_ = false;
    int failedInRow_ = 0;
    bool advanceBoxOpen_ = false;
};

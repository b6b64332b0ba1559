#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace desktop {

enum class Playback { Stopped, Playing, Paused };

// What the player does now, as its window shows it.
struct PlayerState {
    Playback playback = Playback::Stopped;
    QString file;   // the open track's file; empty while none is open
    // The open track's own tags; each empty when the file has none.
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    QString genre;
    int trackNumber = 0;  // 0: none
    QString coverFile;    // a picture of the cover; empty for none
    qint64 lengthMs = 0;
    qint64 positionMs = 0;
    double volume = 0;  // the system volume the slider shows, 0 to 1
    // What a press of each transport button does now: whether Play starts
    // or resumes a track, Pause pauses or resumes one, Stop stops one, and
    // Next and Previous move to another entry. The buttons take presses
    // while a box or a dialog is up, as the window's ticks run on.
    bool canPlay = false;
    bool canPause = false;
    bool canStop = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
};

// The transport buttons.
enum class Button { Play, Pause, Stop, Next, Previous };

// What the desktop's services may ask of the player: the narrow side of the
// window that they see. Called on the user-interface thread.
class PlayerControl {
public:
    virtual ~PlayerControl() = default;
    // Adds the files as the command line does: audio files appended in
    // order, a ".ml" file opened, the first of them played.
    virtual void openFiles(const QStringList& paths) = 0;
    // Shows the window in front of the others.
    virtual void raise() = 0;
    virtual PlayerState state() const = 0;
    // Calls `changed` whenever what state() gives may have changed (the
    // position aside, which moves all the time); an empty one stops the
    // calls.
    virtual void watch(std::function<void()> changed) = 0;
    // Runs the button's handler as a mouse click does: an error it raises
    // is shown in the default error box.
    virtual void click(Button button) = 0;
    // Ends the player as the exit button does.
    virtual void quit() = 0;
    // Moves the volume slider, and with it the system volume (0 to 1).
    virtual void setVolume(double volume) = 0;
};

}  // namespace desktop

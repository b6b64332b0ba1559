#pragma once

#include <QObject>
#include <QStringList>

namespace desktop {

class PlayerControl;

// The name the running player owns on the session bus: its MPRIS name.
inline constexpr const char* kBusName = "org.mpris.MediaPlayer2.ezgilik";
// The path of the player's object there.
inline constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

enum class Start {
    First,       // this is the session's player: go on and serve (SingleInstance)
    HandedOver,  // another player took the files (or raised its window): end with 0
    NoBus,       // no session bus: start as a player of its own
};

// Claims the bus name for this player; when another player holds it, hands
// it `files` (none: it raises its window) and says so.
Start claimOrHandOver(const QStringList& files);

// The running player's object on the session bus, while it lives: the
// hand-over's end, where files handed over by a later start reach
// `control`, and the media-player interfaces (mpris.h). Calls reach
// `control` after they have been answered, so a box they raise never holds
// up the caller.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(PlayerControl& control);
    ~SingleInstance() override;

public slots:
    // The D-Bus method: files to add and play, or none to raise the window.
    void Open(const QStringList& files);

private:
    PlayerControl& control_;
};

}  // namespace desktop

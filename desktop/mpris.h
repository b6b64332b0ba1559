#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace desktop {

class PlayerControl;
struct PlayerState;

// Adds the media-player interfaces of MPRIS 2 (org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player) to `busObject`, the player's object at
// kObjectPath, before it is registered. Desktops drive the player through
// them (media keys, panel applets) and show what it plays. The methods
// click the window's transport buttons; the properties read `control`'s
// state every half second, and their changes are announced.
void addMprisInterfaces(QObject* busObject, PlayerControl& control);

// The metadata MPRIS gives for a state: no track while none is open, else
// its id, address, title (the title tag, else the file name without its
// folder and extension) and length in microseconds.
QVariantMap mprisMetadata(const PlayerState& state, int trackNumber);

}  // namespace desktop

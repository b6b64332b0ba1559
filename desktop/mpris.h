#pragma once

#include <QObject>

namespace desktop {

class PlayerControl;

// Adds the media-player interfaces of MPRIS 2 (org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player) to `busObject`, the player's object at
// kObjectPath, before it is registered. Desktops drive the player through
// them (media keys, panel applets) and show what it plays. The methods
// click the window's transport buttons; the properties read `control`'s
// state, and their changes are announced as `control` tells of them.
void addMprisInterfaces(QObject* busObject, PlayerControl& control);

}  // namespace desktop

#pragma once

#include <QStringList>

namespace desktop {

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
};

}  // namespace desktop

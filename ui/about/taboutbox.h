#pragma once

#include <QDialog>

// The About box: a small fixed dialog opened modally from the main window.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox();

    // Runs the box modally; the main window's timers keep ticking meanwhile.
    int ShowModal();
};

#pragma once

#include <QPointer>
#include <QWidget>

// Held around a modal box or dialog: the window that opens it (the active
// one, else the main window) is its parent, and when it closes that window
// is active again, with the keyboard focus back on the control that had it,
// so that a screen reader goes on where the user was.
class ModalReturn {
public:
    ModalReturn();
    ~ModalReturn();
    ModalReturn(const ModalReturn&) = delete;
    ModalReturn& operator=(const ModalReturn&) = delete;

    // The box's parent; null only before any window exists.
    QWidget* parent() const { return window_; }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

#pragma once

#include <QAccessible>

// Tells Qt's accessibility layer (which screen readers read over AT-SPI)
// what the toolkit's own controls are: a form is a frame, a picture with a
// click is a button that a screen reader can press, an announcer is a
// notification, a track bar speaks its
// value in the unit it shows (see TTrackBar::SetSpokenMaximum) or is a
// progress bar (TTrackBar::SetSpokenAsProgress), and a text browser is a
// document, which scrolls a piece into view when a reader asks.
void installToolkitAccessibility();

// While one lives, the accessibility bridge does not warn of a value change
// without a value: what it says of a change held back from screen readers.
class BridgeWarningsHeld {
public:
    BridgeWarningsHeld();
    ~BridgeWarningsHeld();
    BridgeWarningsHeld(const BridgeWarningsHeld&) = delete;
    BridgeWarningsHeld& operator=(const BridgeWarningsHeld&) = delete;

private:
    bool wasOn_ = false;
};

// While one lives, no accessibility event reaches a screen reader: for a
// window being built and not yet shown, whose every step (a combo box
// filled, a folder listed) a reader would otherwise take in one by one
// before it gets to the window itself.
class AccessibilityEventsHeld {
public:
    AccessibilityEventsHeld();
    ~AccessibilityEventsHeld();
    AccessibilityEventsHeld(const AccessibilityEventsHeld&) = delete;
    AccessibilityEventsHeld& operator=(const AccessibilityEventsHeld&) = delete;

private:
    QAccessible::UpdateHandler before_;
};

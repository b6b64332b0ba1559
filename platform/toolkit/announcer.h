#pragma once

#include <QWidget>

// A line that a screen reader says of its own accord, wherever the focus
// is, and leaves the focus where it was: a notification, which Orca reads
// as it appears. It has no size and shows nothing on the screen.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);

    // Says `text`; each call is told once, the same text again too.
    void Announce(const QString& text);
};

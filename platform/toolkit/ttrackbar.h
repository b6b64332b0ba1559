#pragma once

#include <QSlider>
#include <functional>

// A track bar with the toolkit's semantics. OnChange is raised for every
// step the user scrolls, also one that leaves the position as it was (the end
// of a drag), and for a change by code only when the position differs. Setting
// Max below Min is ignored; Position clamps into [Min, Max].
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    enum TOrientation { trHorizontal, trVertical };

    explicit TTrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int value);
    int Max() const { return maximum(); }
    void SetMax(int value);
    int Position() const { return value(); }
    void SetPosition(int value);

    TOrientation Orientation() const;
    void SetOrientation(TOrientation orientation);

    std::function<void(QObject* sender)> OnChange;

private:
    void userChange();

    bool byCode_ = false;
};

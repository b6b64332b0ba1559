#include "platform/toolkit/ttrackbar.h"

#include "platform/toolkit/application.h"

#include <algorithm>

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setPageStep(2);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (!byCode_)
            userChange();
    });
    connect(this, &QSlider::sliderReleased, this, [this] { userChange(); });
}

void TTrackBar::SetMin(int value)
{
    if (value > maximum())
        return;
    byCode_ = true;
    setMinimum(value);
    byCode_ = false;
}

void TTrackBar::SetMax(int value)
{
    if (value < minimum())
        return;
    byCode_ = true;
    setMaximum(value);
    byCode_ = false;
}

void TTrackBar::SetPosition(int value)
{
    value = std::clamp(value, minimum(), maximum());
    if (value == this->value())
        return;
    byCode_ = true;
    setValue(value);
    byCode_ = false;
    if (OnChange)
        OnChange(this);
}

TTrackBar::TOrientation TTrackBar::Orientation() const
{
    return orientation() == Qt::Vertical ? trVertical : trHorizontal;
}

void TTrackBar::SetOrientation(TOrientation orientation)
{
    setOrientation(orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
}

void TTrackBar::userChange()
{
    if (OnChange)
        Application->HandleEvent([this] { OnChange(this); });
}

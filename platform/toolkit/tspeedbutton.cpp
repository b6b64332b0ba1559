#include "platform/toolkit/tspeedbutton.h"

#include "platform/toolkit/application.h"

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QAbstractButton::clicked, this,
            [this] { Application->HandleEvent([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick(this);
}

#include "platform/toolkit/tspeedbutton.h"

#include "platform/toolkit/application.h"

#include <QBitmap>
#include <QPixmap>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setToolTipDuration(2500);  // the hint closes after 2.5 s; it opens after 0.5 s (ToolkitStyle)
    connect(this, &QAbstractButton::clicked, this,
            [this] { Application->HandleEvent([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TSpeedButton::SetGlyph(const QImage& glyph)
{
    QPixmap pixmap = QPixmap::fromImage(glyph);
    const QRgb key = glyph.pixel(0, glyph.height() - 1);
    pixmap.setMask(QBitmap::fromImage(glyph.createMaskFromColor(key, Qt::MaskInColor)));
    setIcon(QIcon(pixmap));
    setIconSize(glyph.size());
}

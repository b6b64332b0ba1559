/*
 * Paints a picture at its own size or stretched, and turns a left-button release inside the
 * control into a click. The setters store their value and schedule a repaint; paintEvent picks the
 * drawing from the current screen ratio each time. Mouse clicks and Click() share one path to the
 * handler, through Application->HandleEvent.
 */
#include "platform/toolkit/timage.h"

#include "platform/toolkit/application.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const TPicture& picture)
{
    picture_ = picture;
    update();
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void TImage::Click()
{
    if (OnClick)
        Application->HandleEvent([this] { OnClick(this); });
}

const QImage& TImage::drawingFor(qreal devicePixelRatio) const
{
    return devicePixelRatio > 1 && !picture_.Doubled().isNull() ? picture_.Doubled() : picture_.Normal();
}

void TImage::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    const QImage& drawing = drawingFor(ratio);
    if (drawing.isNull())
        return;
    QPainter painter(this);
    if (stretch_) {
        // Scaled in device pixels: a 100x50 control at ratio 1.5 gets a 150x75 image, which the
        // ratio set below maps back to 100x50.
        QImage scaled = drawing.scaled(size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        painter.drawImage(0, 0, scaled);
        return;
    }
    // The drawing for twice the size covers the same area as the plain one;
    // at other ratios Qt scales it down from the larger drawing.
    const bool doubled = &drawing != &picture_.Normal();
    const QSize area = picture_.Normal().size();
    if (doubled && ratio != 2) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), area), drawing);
        return;
    }
    // At ratio 2 a 64x64 larger drawing covers 32x32 units, one image pixel to each device pixel.
    QImage shown = drawing;
    shown.setDevicePixelRatio(doubled ? 2 : 1);
    painter.drawImage(0, 0, shown);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

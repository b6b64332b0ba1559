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

void TSpeedButton::SetHint(const QString& hint)
{
    setToolTip(hint);
    setAccessibleName(spokenName_.isEmpty() ? hint : spokenName_);
}

void TSpeedButton::SetSpokenName(const QString& name)
{
    spokenName_ = name;
    setAccessibleName(name.isEmpty() ? toolTip() : name);
}

void TSpeedButton::SetShortcutKey(const QKeySequence& key)
{
    setShortcut(key);
    setAccessibleDescription(QStringLiteral("Kısayol: %1").arg(key.toString(QKeySequence::PortableText)));
}

namespace {

// The glyph with its key colour, the bottom-left pixel's, left out.
QPixmap maskedGlyph(const QImage& glyph)
{
    QPixmap pixmap = QPixmap::fromImage(glyph);
    const QRgb key = glyph.pixel(0, glyph.height() - 1);
    pixmap.setMask(QBitmap::fromImage(glyph.createMaskFromColor(key, Qt::MaskInColor)));
    return pixmap;
}

}  // namespace

void TSpeedButton::SetGlyph(const TPicture& glyph)
{
    glyph_ = glyph;
    doubledShown_ = false;
    setIcon(QIcon(maskedGlyph(glyph.Normal())));
    setIconSize(glyph.Normal().size());
}

void TSpeedButton::paintEvent(QPaintEvent* event)
{
    // The larger drawing joins the icon the first time the button is drawn
    // on a scaled screen; the icon then picks the drawing for the scale.
    if (!doubledShown_ && devicePixelRatioF() > 1 && !glyph_.Doubled().isNull()) {
        doubledShown_ = true;
        QIcon shown = icon();
        QPixmap large = maskedGlyph(glyph_.Doubled());
        large.setDevicePixelRatio(2);
        shown.addPixmap(large);
        setIcon(shown);
    }
    QToolButton::paintEvent(event);
}

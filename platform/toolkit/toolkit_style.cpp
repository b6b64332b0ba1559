/*
 * Supplies the look that windows share: a style based on Fusion, font substitutes, fonts sized in
 * pixels and centring on the primary screen. ToolkitStyle answers one style hint itself and passes
 * the others on.
 */
#include "platform/toolkit/toolkit_style.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyleFactory>
#include <QWidget>

ToolkitStyle::ToolkitStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ToolkitStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void installFontSubstitutes()
{
    // Qt turns to a substitute only where the named family is not installed.
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

QFont designFont(const QString& family, int pixels, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void centreOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    // A 400-pixel window on a 1920-pixel screen gets (1920 - 400) / 2 = 760; one wider than the
    // screen gets 0 instead of a negative offset.
    window.move(area.x() + qMax(0, (area.width() - outer.width()) / 2),
                area.y() + qMax(0, (area.height() - outer.height()) / 2));
}

/*
 * Shows a plain text and keeps a separate spoken one as its accessible name; setting either to its
 * present value does nothing.
 */
#include "platform/toolkit/tstatusbar.h"

TStatusBar::TStatusBar(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setAutoFillBackground(true);
    setIndent(2);
}

void TStatusBar::SetSimpleText(const QString& text)
{
    if (text == simpleText_)
        return;
    simpleText_ = text;
    setText(text);
}

void TStatusBar::SetSpokenText(const QString& text)
{
    if (text != accessibleName())
        setAccessibleName(text);
}

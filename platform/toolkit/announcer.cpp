#include "platform/toolkit/announcer.h"

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    hide();
}

void Announcer::Announce(const QString& text)
{
    // A notification is read as it is shown.
    hide();
    setAccessibleName(text);
    show();
}

#include "ui/about/taboutbox.h"

TAboutBox::TAboutBox() : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hakkımızda"));
    setFixedSize(298, 213);
    setModal(true);
}

int TAboutBox::ShowModal()
{
    return exec();
}

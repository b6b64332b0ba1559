#include "ui/help/tform3.h"

TForm3::TForm3() : QWidget(nullptr, Qt::Window)
{
    setWindowTitle(QStringLiteral("Yardım"));
    setGeometry(37, 55, 966, 613);
}

void TForm3::Show()
{
    show();
    raise();
    activateWindow();
}

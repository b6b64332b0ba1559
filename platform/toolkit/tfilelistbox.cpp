/*
 * Captures the working directory once, at construction, and stays hidden.
 */
#include "platform/toolkit/tfilelistbox.h"

#include <QDir>

TFileListBox::TFileListBox(QWidget* parent) : QWidget(parent), directory_(QDir::currentPath())
{
    setVisible(false);
}

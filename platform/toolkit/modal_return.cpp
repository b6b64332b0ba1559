/*
 * Notes the opening window and its focused control when made, and gives both back when destroyed.
 */
#include "platform/toolkit/modal_return.h"

#include "platform/toolkit/application.h"

#include <QApplication>

ModalReturn::ModalReturn()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = QApplication::activeWindow();
    if (!window && Application)
        window = Application->MainForm();
    window_ = window;
    focus_ = QApplication::focusWidget();
    // Focus in some other window is not kept, so only a control of window_ gets it back.
    if (focus_ && focus_->window() != window_)
        focus_ = nullptr;
}

ModalReturn::~ModalReturn()
{
    // Either pointer turns null if its widget is deleted meanwhile.
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    if (focus_ && focus_->isVisible())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
}

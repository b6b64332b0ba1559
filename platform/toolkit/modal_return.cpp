#include "platform/toolkit/modal_return.h"

#include "platform/toolkit/application.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWindow>

namespace {

// How long a window that a box gave back may take to become active.
constexpr int kActivationWaitMs = 3000;

// Tells a screen reader again that `window` is active and where its focus
// is: after a box or dialog closes, the reader may not have been told (a
// window manager gives the focus back in its own time, and the box is gone
// before it says it lost it), and would stay on the closed box's control.
// A reader that has been told already ignores the repeat.
void retellActivation(QWidget* window)
{
    if (!QAccessible::isActive() || !window->isActiveWindow())
        return;
    QAccessible::State active;
    active.active = true;
    QAccessibleStateChangeEvent activated(window, active);
    QAccessible::updateAccessibility(&activated);
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* control = focus ? QAccessible::queryAccessibleInterface(focus) : nullptr;
    if (!control)
        return;
    // The list's entry rather than the list, as the list tells it.
    QAccessibleInterface* focused = control->focusChild() ? control->focusChild() : control;
    QAccessibleEvent told(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&told);
}

// Runs retellActivation once `window` is active, after the events of its
// activation; gives up after kActivationWaitMs.
void retellOnceActive(QWidget* window)
{
    auto* waiting = new QObject(window);
    QTimer::singleShot(kActivationWaitMs, waiting, &QObject::deleteLater);
    const auto tell = [waiting, window] {
        QMetaObject::invokeMethod(
            waiting,
            [waiting, window] {
                retellActivation(window);
                waiting->deleteLater();
            },
            Qt::QueuedConnection);
    };
    if (window->isActiveWindow()) {
        tell();
        return;
    }
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, waiting, [window, tell](QWindow* focused) {
        if (focused && focused == window->windowHandle())
            tell();
    });
}

}  // namespace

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
    if (!window_ || !window_->isVisible())
        return;
    window_->activateWindow();
    if (focus_ && focus_->isVisible())
        focus_->setFocus(Qt::ActiveWindowFocusReason);
    retellOnceActive(window_);
}

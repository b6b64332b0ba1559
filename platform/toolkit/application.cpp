/*
 * Sets up the toolkit's look and accessibility when the application object is made, and sends its
 * message boxes through a replaceable modal host. HandleEvent() is the path of errors: it turns an
 * exception into text, and ShowException() completes, cuts and shows that text.
 */
#include "platform/toolkit/application.h"

#include "platform/text/cut_text.h"
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/aside.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/toolkit_style.h"

#include <QApplication>
#include <QWidget>
#include <exception>
#include <new>

TApplication* Application = nullptr;

TApplication::TApplication() : modalHost_(std::make_unique<QtModalHost>())
{
    Application = this;
    installFontSubstitutes();
    installToolkitAccessibility();
    // QApplication takes ownership of the style.
    QApplication::setStyle(new ToolkitStyle);
}

TApplication::~TApplication()
{
    // An application object made later may have taken the pointer over; it is then left alone.
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    title_ = title;
    // On X11 the task-bar text is the icon name, which the window manager
    // keeps apart from the caption.
    if (mainForm_)
        mainForm_->setWindowIconText(cutText(title_, kMaxLineCharacters));
}

void TApplication::SetMainForm(QWidget* form)
{
    mainForm_ = form;
    // A title set before the window was known reaches it here; SetTitle() serves the other order.
    if (mainForm_)
        mainForm_->setWindowIconText(cutText(title_, kMaxLineCharacters));
}

namespace {

// The most a box says: a message naming a path of megabytes (a hostile
// list's line) is cut before the box lays it out.
constexpr qsizetype kMaxBoxCharacters = 4 * kMaxLineCharacters;

}  // namespace

void TApplication::HandleEvent(const std::function<void()>& handler)
{
    // std::bad_alloc must be caught before std::exception, its base, or its own message would
    // never be used.
    try {
        handler();
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::bad_alloc&) {
        ShowException(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const QString& message)
{
    // The full stop is added before the cut, so an overlong message ends in "…".
    modalHost_->showMessageBox({cutText(title_, kMaxLineCharacters), cutText(errorBoxText(message), kMaxBoxCharacters),
                                MessageBoxRequest::Icon::Stop});
}

void TApplication::MessageBox(const QString& text)
{
    modalHost_->showMessageBox({cutText(title_, kMaxLineCharacters), cutText(text, kMaxBoxCharacters),
                                MessageBoxRequest::Icon::None});
}

void TApplication::SetModalHost(std::unique_ptr<ModalHost> host)
{
    modalHost_ = std::move(host);
}

QString errorBoxText(const QString& message)
{
    // "Disk full" becomes "Disk full."; "Done." and "Done!" stay, as "!" sorts before ".";
    // "Retry?" becomes "Retry?.", as "?" sorts after it.
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void TApplication::Halt()
{
    if (shutDown_)
        shutDown_();
    endProcess(0);
}

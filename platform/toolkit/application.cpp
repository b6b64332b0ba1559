#include "platform/toolkit/application.h"

#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/modal_host.h"
#include "platform/toolkit/toolkit_style.h"

#include <QApplication>
#include <QEventLoop>
#include <QWidget>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

TApplication* Application = nullptr;

TApplication::TApplication() : modalHost_(std::make_unique<QtModalHost>())
{
    Application = this;
    installFontSubstitutes();
    installToolkitAccessibility();
    QApplication::setStyle(new ToolkitStyle);
}

TApplication::~TApplication()
{
    if (Application == this)
        Application = nullptr;
}

void TApplication::SetTitle(const QString& title)
{
    title_ = title;
    // On X11 the task-bar text is the icon name, which the window manager
    // keeps apart from the caption.
    if (mainForm_)
        mainForm_->setWindowIconText(title_);
}

void TApplication::SetMainForm(QWidget* form)
{
    mainForm_ = form;
    if (mainForm_)
        mainForm_->setWindowIconText(title_);
}

void TApplication::HandleEvent(const std::function<void()>& handler)
{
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
    modalHost_->showMessageBox({title_, errorBoxText(message), MessageBoxRequest::Icon::Stop});
}

void TApplication::MessageBox(const QString& text)
{
    modalHost_->showMessageBox({title_, text, MessageBoxRequest::Icon::None});
}

void TApplication::SetModalHost(std::unique_ptr<ModalHost> host)
{
    modalHost_ = std::move(host);
}

void TApplication::RunAside(const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr error;
    QEventLoop loop;
    ++busy_;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_one();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bool quick = false;
    {
        std::unique_lock lock(mutex);
        quick = finished.wait_for(lock, kAsideGrace, [&] { return done; });
    }
    // The loop also ends early when the program quits; the work is then
    // waited for here.
    if (!quick)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (--busy_ == 0) {
        for (auto& [context, action] : std::exchange(whenFree_, {}))
            if (context)
                QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
    }
    if (error)
        std::rethrow_exception(error);
}

void TApplication::WhenFree(QObject* context, std::function<void()> action)
{
    if (Busy())
        whenFree_.emplace_back(context, std::move(action));
    else
        action();
}

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void TApplication::Halt()
{
    if (shutDown_)
        shutDown_();
    std::fflush(nullptr);
    std::exit(0);
}

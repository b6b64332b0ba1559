#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <utility>

class ModalHost;
class QWidget;

// The application object, made after Qt's: installs the shared look, the
// font substitutes and what screen readers are told of the toolkit's
// controls; holds its title, its main window, the default error box, the
// plain message box of the program's own messages, and the guard through
// which every control event and timer tick runs.
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The title is the task-bar text and the caption of every message box.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    // The first window created; it carries the title to the task bar.
    QWidget* MainForm() const { return mainForm_; }
    void SetMainForm(QWidget* form);

    // Runs one control event or timer tick. An error it raises ends it and is
    // shown in the default error box; nothing escapes into the event loop.
    void HandleEvent(const std::function<void()>& handler);

    // The default error box: caption = the title now, stop icon, one OK.
    void ShowException(const QString& message);

    // A message of the program's own: title as caption, no icon, one OK.
    void MessageBox(const QString& text);

    // Ends the program at once, as the exit button does: runs the program's
    // shut-down (the windows torn down as at a normal end), then exits with
    // code 0, without waiting for work aside. Never returns.
    [[noreturn]] void Halt();
    void SetShutDown(std::function<void()> shutDown) { shutDown_ = std::move(shutDown); }

    ModalHost& Modal() { return *modalHost_; }
    // Tests put a scripted host in place of the real boxes.
    void SetModalHost(std::unique_ptr<ModalHost> host);

private:
    QString title_;
    QWidget* mainForm_ = nullptr;
    std::unique_ptr<ModalHost> modalHost_;
    std::function<void()> shutDown_;
};

// The text the default error box shows for a message: a full stop is
// appended when the last character sorts after ".".
QString errorBoxText(const QString& message);

// The one application object of the program.
extern TApplication* Application;

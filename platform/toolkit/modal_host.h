#pragma once

#include <QString>
#include <optional>

// What a modal message box shows.
struct MessageBoxRequest {
    enum class Icon { None, Stop };
    QString caption;
    QString text;
    Icon icon = Icon::None;
};

// What a modal file dialog is asked for.
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    // Filter in the toolkit's form: "Name|*.a;*.b", empty for all files.
    QString filter;
    // The name the dialog offers at first.
    QString initialFileName;
};

// The confirmed choice of a file dialog.
struct FileDialogAnswer {
    QString fileName;
    int filterIndex = 1;  // the filter shown when confirmed, from 1
};

// The one seam through which the program shows modal boxes. Each call runs a
// nested event loop and returns when the user has answered; timers go on
// ticking meanwhile. The shipped program always uses QtModalHost; tests put a
// scripted host in its place.
class ModalHost {
public:
    virtual ~ModalHost() = default;
    virtual void showMessageBox(const MessageBoxRequest& request) = 0;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& request) = 0;
};

// Real message boxes and file dialogs on Qt widgets.
class QtModalHost : public ModalHost {
public:
    void showMessageBox(const MessageBoxRequest& request) override;
    std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& request) override;
};

// Turns a toolkit filter ("Name|*.a;*.b") into Qt's form ("Name (*.a *.b)").
QString qtNameFilter(const QString& filter);

#pragma once

#include "platform/toolkit/modal_host.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

// Stands in for the real boxes: records every message box and answers file
// dialogs from a script. Each box runs a nested event loop for `dwell`
// milliseconds before it is answered, so timers tick inside it as they do
// inside a real one.
class ScriptedModalHost : public ModalHost {
public:
    void showMessageBox(const MessageBoxRequest& request) override;
    std::optional<FileDialogAnswer> runFileDialog(const FileDialogRequest& request) override;

    // Answers for the next file dialogs, in order: a path, or an empty text
    // for a cancel. With none left the dialog is cancelled.
    void queueFileAnswer(const QString& answer, int filterIndex = 1) { fileAnswers_.push_back({answer, filterIndex}); }

    int dwell = 0;
    // Called when a message box opens, before it is answered.
    std::function<void(const MessageBoxRequest&)> onMessage;
    QList<MessageBoxRequest> messages;
    QList<FileDialogRequest> fileDialogs;

    // The texts of the error boxes (stop icon) shown so far.
    QStringList errors() const;

private:
    void runNestedLoop() const;

    std::deque<FileDialogAnswer> fileAnswers_;
};

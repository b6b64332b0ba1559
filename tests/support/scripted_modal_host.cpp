/*
 * Records each box's request, spins the nested loop for the dwell, and takes file answers from the
 * queue.
 */
#include "tests/support/scripted_modal_host.h"

#include <QEventLoop>
#include <QTimer>

void ScriptedModalHost::showMessageBox(const MessageBoxRequest& request)
{
    messages.append(request);
    if (onMessage)
        onMessage(request);
    runNestedLoop();
}

std::optional<FileDialogAnswer> ScriptedModalHost::runFileDialog(const FileDialogRequest& request)
{
    fileDialogs.append(request);
    runNestedLoop();
    // Looked at after the loop, so an answer queued by a timer during the dwell still serves this
    // dialog.
    if (fileAnswers_.empty())
        return std::nullopt;
    const FileDialogAnswer answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (answer.fileName.isEmpty())
        return std::nullopt;
    return answer;
}

QStringList ScriptedModalHost::errors() const
{
    QStringList texts;
    for (const MessageBoxRequest& m : messages)
        if (m.icon == MessageBoxRequest::Icon::Stop)
            texts << m.text;
    return texts;
}

void ScriptedModalHost::runNestedLoop() const
{
    // Without a dwell no events are processed here at all.
    if (dwell <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(dwell, &loop, &QEventLoop::quit);
    loop.exec();
}

#include "platform/toolkit/modal_host.h"

#include "platform/toolkit/tmessagebox.h"
#include "platform/toolkit/translations.h"

#include <QFileDialog>
#include <QStringList>

void QtModalHost::showMessageBox(const MessageBoxRequest& request)
{
    TMessageBox box(request.caption, request.text, request.icon == MessageBoxRequest::Icon::Stop);
    box.exec();
}

std::optional<QString> QtModalHost::runFileDialog(const FileDialogRequest& request)
{
    QFileDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    // A typed name need not exist, and saving never asks before replacing.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    if (!request.filter.isEmpty())
        dialog.setNameFilter(qtNameFilter(request.filter));
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    fitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

QString qtNameFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

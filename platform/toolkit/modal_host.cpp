#include "platform/toolkit/modal_host.h"

#include "platform/text/file_names.h"
#include "platform/toolkit/accessibility.h"
#include "platform/toolkit/modal_return.h"
#include "platform/toolkit/tmessagebox.h"
#include "platform/toolkit/translations.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace {

// A box or dialog on the heap, owned here unless its parent takes it first:
// a quit that comes from inside its loop (the media applet's Quit, a
// session ending) deletes the main window and its children, this one
// among them, while exec() has not yet returned.
template <typename Box>
class HeapModal {
public:
    explicit HeapModal(Box* box) : box_(box) {}
    ~HeapModal() { delete box_.data(); }
    HeapModal(const HeapModal&) = delete;
    HeapModal& operator=(const HeapModal&) = delete;

    Box* operator->() const { return box_.data(); }
    Box& operator*() const { return *box_; }

private:
    QPointer<Box> box_;
};

}  // namespace

void QtModalHost::showMessageBox(const MessageBoxRequest& request)
{
    const ModalReturn back;
    const HeapModal box(
        new TMessageBox(request.caption, request.text, request.icon == MessageBoxRequest::Icon::Stop, back.parent()));
    box->exec();
}

std::optional<FileDialogAnswer> QtModalHost::runFileDialog(const FileDialogRequest& request)
{
    const ModalReturn back;
    // Built before a screen reader hears of it: told once, when it shows.
    std::optional<AccessibilityEventsHeld> untold(std::in_place);
    const HeapModal<QFileDialog> owned(new QFileDialog(back.parent()));
    QFileDialog& dialog = *owned;
    dialog.setWindowModality(Qt::ApplicationModal);
    // A typed name need not exist, and saving never asks before replacing.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.kind == FileDialogRequest::Kind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    const QStringList filters = qtNameFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    dialog.setNameFilters(filters);
    if (!request.initialFileName.isEmpty())
        dialog.selectFile(request.initialFileName);
    fitFileDialogColumns(dialog);
    untold.reset();
    // A dialog deleted inside its loop returns Rejected.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return FileDialogAnswer{fromQtFileName(chosen.first()),
                            std::max(1, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1)};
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

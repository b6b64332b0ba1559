/*
 * Passes the dialog's fields to the application's modal host as a request and stores the confirmed
 * answer back in them.
 */
#include "platform/toolkit/tfiledialog.h"

#include "platform/toolkit/application.h"
#include "platform/toolkit/modal_host.h"

TFileDialog::TFileDialog(Kind kind, QObject* owner) : QObject(owner), kind_(kind) {}

bool TFileDialog::Execute()
{
    FileDialogRequest request;
    request.kind = kind_ == Kind::Save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.filter = filter_;
    request.initialFileName = fileName_;
    const std::optional<FileDialogAnswer> chosen = Application->Modal().runFileDialog(request);
    // A cancel leaves name and filter index untouched; a confirmed name is offered first next
    // time, unless changed.
    if (!chosen)
        return false;
    fileName_ = chosen->fileName;
    filterIndex_ = chosen->filterIndex;
    return true;
}

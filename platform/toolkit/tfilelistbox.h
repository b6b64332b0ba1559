#pragma once

#include <QString>
#include <QWidget>

// A file list control, used here only for its directory: the process's
// current directory as it was when the control was created.
class TFileListBox : public QWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    const QString& Directory() const { return directory_; }

private:
    QString directory_;
};

#pragma once

#include <QWidget>

// A top-level window of the program's own (not a dialog box): a screen
// reader is told it is a frame, named by its caption.
class TForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

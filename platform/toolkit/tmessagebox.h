#pragma once

#include <QDialog>

class QString;

// The toolkit's message box: a caption, an optional stop icon, the text and
// one OK button, centred on the screen, over the window that opens it
// (`parent`). Lighter to build than QMessageBox, which matters for the
// start-up message.
class TMessageBox : public QDialog {
    Q_OBJECT
public:
    TMessageBox(const QString& caption, const QString& text, bool stopIcon, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

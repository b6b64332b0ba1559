#pragma once

#include <QDialog>

class QFrame;
class TImage;
class QPlainTextEdit;
class QPushButton;

// The About box: a picture and the maker's credits, opened modally by the
// main window. It holds no code of its own beyond what a dialog does.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox();

    QFrame* Panel1;
    TImage* ProgramIcon;
    QPushButton* OKButton;
    QPlainTextEdit* Memo1;

    // Runs the box modally: 1 after OK, 2 after the close box. Centred on
    // the screen the first time, where it was left afterwards.
    int ShowModal();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;
};

// The memo's eleven lines.
QString aboutText();

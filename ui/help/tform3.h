#pragma once

#include <QWidget>

// The help window, shown non-modally by the main window's help button.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    TForm3();

    // Makes the window visible and brings it in front of the others.
    void Show();
};

#pragma once

#include <QString>
#include "platform/toolkit/tform.h"

class QTextBrowser;
class TFileListBox;

// The help window: the local help page below the directory the program was
// started in (or, where there is none, the installed one), in a web view
// that fills the window. Shown non-modally by the
// main window's help button; its close box and Escape hide it.
class TForm3 : public TForm {
    Q_OBJECT
public:
    // Creates the window hidden and requests the page once (FormCreate).
    TForm3();

    TFileListBox* FileListBox1;
    QTextBrowser* WebBrowser1;

    void FormCreate(QObject* Sender);

    // Makes the window visible and brings it in front of the others; loads
    // nothing.
    void Show();
};

// The help page's address for a directory: the directory as given, then
// "/yardim/yardim.htm" (so the root gives "//yardim/yardim.htm").
QString helpPageAddress(const QString& directory);

// Moves the browser's caret to the start of the paragraph that holds the
// anchor named `anchor`, and has a screen reader say it (a heading); nothing
// when there is no such anchor.
void placeCaretAtAnchor(QTextBrowser& browser, const QString& anchor);

// The page the window shows: the one below `directory` when it is there,
// else the installed copy beside the program (share/ezgilik/yardim), else
// the address below `directory` all the same.
QString helpPageToShow(const QString& directory);

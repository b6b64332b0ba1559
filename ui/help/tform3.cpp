#include "ui/help/tform3.h"

#include "platform/modules/program_location.h"
#include "platform/toolkit/document_accessible.h"
#include "platform/toolkit/tfilelistbox.h"
#include "platform/toolkit/toolkit_style.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

QString helpPageAddress(const QString& directory)
{
    return directory + QStringLiteral("/yardim/yardim.htm");
}

TForm3::TForm3() : TForm(nullptr, Qt::Window)
{
    setWindowTitle(QStringLiteral("Yardım"));
    setAccessibleName(windowTitle());
    setWindowIcon(QIcon(QStringLiteral(":/pictures/help-icon.png")));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 11));
    move(37, 55);
    resize(966, 613);

    FileListBox1 = new TFileListBox(this);
    FileListBox1->setGeometry(8, 432, 145, 17);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setOpenLinks(true);
    WebBrowser1->setOpenExternalLinks(true);
    // A caret that the arrow keys move, as a browser's caret browsing, so a
    // screen reader reads the page line by line.
    WebBrowser1->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser1);
    // A link on the page takes the caret to its target, where a screen
    // reader goes on reading.
    connect(WebBrowser1, &QTextBrowser::sourceChanged, this, [this](const QUrl& source) {
        if (source.hasFragment())
            placeCaretAtAnchor(*WebBrowser1, source.fragment());
    });
    followLinkFocus(WebBrowser1);
    // Escape closes the window, as help windows do.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    FormCreate(this);
}

void placeCaretAtAnchor(QTextBrowser& browser, const QString& anchor)
{
    for (QTextBlock block = browser.document()->begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (!fragment.fragment().charFormat().anchorNames().contains(anchor))
                continue;
            QTextCursor cursor(block);
            browser.setTextCursor(cursor);
            if (QAccessible::isActive()) {
                QAccessibleTextCursorEvent moved(&browser, cursor.position());
                QAccessible::updateAccessibility(&moved);
            }
            return;
        }
    }
}

QString helpPageToShow(const QString& directory)
{
    const QString address = helpPageAddress(directory);
    if (QFileInfo(address).isFile())
        return address;
    const QString installed = installedDataFile(QStringLiteral("yardim/yardim.htm"));
    return QFileInfo(installed).isFile() ? installed : address;
}

void TForm3::FormCreate(QObject*)
{
    // The address is a plain path; the root's "//" names the same folder.
    const QString address = helpPageToShow(FileListBox1->Directory());
    WebBrowser1->setSource(QUrl::fromLocalFile(QDir::cleanPath(address)));
}

void TForm3::Show()
{
    show();
    raise();
    activateWindow();
}

#include "ui/about/taboutbox.h"

#include "ui/about/version_info.h"
#include "platform/toolkit/modal_return.h"
#include "platform/toolkit/timage.h"
#include "platform/toolkit/toolkit_style.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWindow>

namespace {

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

}  // namespace

QString aboutText()
{
    using namespace version_info;
    return QStringList{
        QStringLiteral("Ezgilik"),
        QStringLiteral("Yazan : %1").arg(QString::fromUtf8(kAuthor)),
        QStringLiteral("Yapımcı : %1").arg(QString::fromUtf8(kCompanyName)),
        QStringLiteral("Sürüm : %1").arg(QString::fromUtf8(kFileVersion)),
        QStringLiteral("Product Versiyon : %1").arg(QString::fromUtf8(kProductVersion)),
        QStringLiteral("Web   \t: "),
        QString::fromUtf8(kWeb),
        QStringLiteral("mail     \t: %1").arg(QString::fromUtf8(kEmail)),
        QStringLiteral("icq\t: %1").arg(QString::fromUtf8(kIcq)),
        QStringLiteral("msn\t: %1 ").arg(QString::fromUtf8(kMsn)),
        QStringLiteral(" "),
    }
        .join(u'\n');
}

TAboutBox::TAboutBox()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hakkımızda"));
    setFixedSize(298, 213);
    setModal(true);
    const QFont font = designFont(QStringLiteral("MS Sans Serif"), 11);
    setFont(font);

    Panel1 = new QFrame(this);
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setFocusPolicy(Qt::NoFocus);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->SetStretch(true);
    ProgramIcon->SetPicture(TPicture(QStringLiteral(":/pictures/about.jpg")));

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setGeometry(80, 8, 193, 145);
    Memo1->setPlainText(aboutText());
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setFont(font);
    // The memo's text sits a pixel inside its edges. Qt's usual 4 pixels
    // would wrap the messenger line and push the last lines below the
    // memo's 145 pixels, which hold eleven lines of 13.
    Memo1->document()->setDocumentMargin(1);
    // Tab stops every 8 average characters, as the memo's standard stops.
    Memo1->setTabStopDistance(QFontMetricsF(font).averageCharWidth() * 8);
    QPalette palette = Memo1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, QColor(0, 0, 0));          // clMenuText
        palette.setColor(group, QPalette::Text, QColor(166, 202, 240));    // clSkyBlue
    }
    Memo1->setPalette(palette);
    // Disabled: no focus, no selection, no scrolling.
    Memo1->setEnabled(false);
    // The memo takes no focus, so a screen reader hears it as the box's
    // description when the box opens.
    setAccessibleDescription(Memo1->toPlainText());

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { done(kResultOk); });
}

int TAboutBox::ShowModal()
{
    // Over the window that opens it (for the window manager and screen
    // readers; the box itself lives as long as the program), which has the
    // focus back afterwards.
    const ModalReturn back;
    if (back.parent()) {
        winId();
        windowHandle()->setTransientParent(back.parent()->window()->windowHandle());
    }
    const int result = exec();
    return result == kResultOk ? kResultOk : kResultCancel;
}

void TAboutBox::showEvent(QShowEvent* event)
{
    if (!placed_) {
        placed_ = true;
        centreOnScreen(*this);
    }
    QDialog::showEvent(event);
    // The only control that takes the focus: Enter and Space press it.
    OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    // There is no cancel button: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

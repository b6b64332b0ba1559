/*
 * Builds an application-modal dialog from an optional stop icon, a text and an OK button that
 * accepts it. The constructor makes all the parts, and its layout holds the window at the size
 * they ask for. Each time the dialog is shown, showEvent centres it before the base class handles
 * the event.
 */
#include "platform/toolkit/tmessagebox.h"

#include "platform/toolkit/toolkit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TMessageBox::TMessageBox(const QString& caption, const QString& text, bool stopIcon, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);

    auto* message = new QHBoxLayout;
    message->setSpacing(12);
    if (stopIcon) {
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        message->addWidget(icon);
    }
    auto* label = new QLabel(text, this);
    // Keeps a text that contains tags from being read as markup.
    label->setTextFormat(Qt::PlainText);
    // A text of 60 characters is not wrapped; one of 61 is, within the 480 pixels set below.
    label->setWordWrap(text.size() > 60);
    label->setMaximumWidth(480);
    message->addWidget(label, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(message);
    layout->addLayout(buttons);
}

void TMessageBox::showEvent(QShowEvent* event)
{
    centreOnScreen(*this);
    QDialog::showEvent(event);
}

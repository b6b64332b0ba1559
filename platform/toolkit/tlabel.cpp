/*
 * Shows a caption as plain text, or as rich text when it holds an ampersand, and keeps the label
 * sized to it. SetCaption stores the full caption but displays what cutText returns. Changes to
 * the caption, AutoSize or font, and showing the label, end in fitToText, which does nothing while
 * the label is hidden.
 */
#include "platform/toolkit/tlabel.h"

#include "platform/text/cut_text.h"

#include <QEvent>

TLabel::TLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
}

void TLabel::SetCaption(const QString& caption)
{
    caption_ = caption;
    const QString shown = cutText(caption, kMaxLineCharacters);
    if (shown.contains(u'&')) {
        setTextFormat(Qt::RichText);
        setText(accelCaptionHtml(shown));
    } else {
        setTextFormat(Qt::PlainText);
        setText(shown);
    }
    fitToText();
}

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    fitToText();
}

void TLabel::showEvent(QShowEvent* event)
{
    // The label already counts as visible here, so a caption set while it was hidden is measured
    // now.
    fitToText();
    QLabel::showEvent(event);
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

void TLabel::fitToText()
{
    if (autoSize_ && isVisible())
        resize(sizeHint());
}

QString accelCaptionHtml(const QString& caption)
{
    QString html = QStringLiteral("<span style=\"white-space:pre\">");
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QString piece;
        bool underline = false;
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            // "&File" underlines the F; "A&&B" gives A&B with no underline.
            underline = caption[i] != u'&';
        } else if (caption[i] == u'&') {
            continue;  // a trailing "&" prefixes nothing
        }
        piece = caption[i];
        // Keep a surrogate pair together.
        if (caption[i].isHighSurrogate() && i + 1 < caption.size())
            piece += caption[++i];
        // Escaped only after the prefix is resolved, so the "&" of an entity such as "&lt;" is
        // never taken for one.
        piece = piece.toHtmlEscaped();
        html += underline ? QStringLiteral("<u>%1</u>").arg(piece) : piece;
    }
    html += QStringLiteral("</span>");
    return html;
}

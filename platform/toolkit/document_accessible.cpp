#include "platform/toolkit/document_accessible.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The text of the document from `start` to `end`, paragraphs and the
// bounds of a table's cells (U+FDD0, U+FDD1) ending in a line feed; a
// picture's place is a space, so that it is not read out as an object that
// is not there.
QString documentText(QTextDocument& document, int start, int end)
{
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor.selectedText()
        .replace(QChar::ParagraphSeparator, u'\n')
        .replace(QChar(0xFDD0), u'\n')
        .replace(QChar(0xFDD1), u'\n')
        .replace(QChar::ObjectReplacementCharacter, u' ');
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The piece of a paragraph's `text` around `at` that runs from the start
// before it to the next (or to the paragraph's end, after its line feed),
// where `isStart` says which places start a piece; in the document's
// offsets.
template <typename IsStart>
std::pair<int, int> pieceBetweenStarts(const QString& text, int at, int blockStart, int blockEnd, IsStart isStart)
{
    int start = std::min(at, static_cast<int>(text.size()));
    while (start > 0 && !isStart(start))
        --start;
    int end = at + 1;
    while (end < text.size() && !isStart(end))
        ++end;
    return {blockStart + start, end >= text.size() ? blockEnd : blockStart + end};
}

// The piece of the text around `offset` (0 <= offset < the character
// count) that a boundary type makes, as [start, end). Worked out here, from
// the paragraph's text or its laid-out lines, and never by a library's
// boundary search, which does not end at a picture at the page's start.
std::pair<int, int> pieceAt(const QTextDocument& document, int offset, QAccessible::TextBoundaryType boundary)
{
    const QTextBlock block = document.findBlock(offset);
    const int blockStart = block.position();
    // The paragraph's end, after its line feed.
    const int blockEnd = blockStart + block.length();
    const QString text = block.text();
    const int at = offset - blockStart;
    switch (boundary) {
    case QAccessible::CharBoundary: {
        const bool pair = at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
        return {offset, offset + (pair ? 2 : 1)};
    }
    case QAccessible::WordBoundary: {
        // A word and what follows it up to the next word; what comes
        // before the paragraph's first word is a piece of its own.
        const auto wordStart = [&](int i) {
            return i < text.size() && isWordCharacter(text[i]) && (i == 0 || !isWordCharacter(text[i - 1]));
        };
        return pieceBetweenStarts(text, at, blockStart, blockEnd, wordStart);
    }
    case QAccessible::SentenceBoundary: {
        // A sentence ends after ".", "!" or "?" and the spaces after it.
        const auto sentenceStart = [&](int i) {
            if (i <= 0 || i >= text.size() || text[i].isSpace() || !text[i - 1].isSpace())
                return false;
            int j = i - 1;
            while (j > 0 && text[j].isSpace())
                --j;
            return text[j] == u'.' || text[j] == u'!' || text[j] == u'?';
        };
        return pieceBetweenStarts(text, at, blockStart, blockEnd, sentenceStart);
    }
    case QAccessible::LineBoundary: {
        // A line as it is laid out, not the whole paragraph.
        QTextCursor cursor(const_cast<QTextDocument*>(&document));
        cursor.setPosition(offset);
        cursor.movePosition(QTextCursor::StartOfLine);
        const int start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfLine);
        return {start, cursor.position() + 1};
    }
    case QAccessible::ParagraphBoundary:
        return {blockStart, blockEnd};
    case QAccessible::NoBoundary:
        break;
    }
    return {0, document.characterCount() - 1};
}

// Where the caret stands at `position`, in screen coordinates.
QRect caretOnScreen(const QTextBrowser& browser, int position)
{
    QTextCursor cursor(browser.document());
    cursor.setPosition(position);
    const QRect caret = browser.cursorRect(cursor);
    return {browser.viewport()->mapToGlobal(caret.topLeft()), caret.size()};
}

// A part of the page a screen reader is told of as an object of its own:
// a heading, or a link, told by its words.
class PartAccessible : public QAccessibleInterface {
public:
    PartAccessible(QTextBrowser* browser, QAccessible::Role role, int start, int end, const QString& words)
        : browser_(browser), role_(role), start_(start), end_(end),
          words_(QString(words).remove(QChar::ObjectReplacementCharacter).simplified())  // no pictures
    {
    }

    bool isValid() const override { return !browser_.isNull(); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(browser_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? words_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!browser_)
            return {};
        const QRect line = caretOnScreen(*browser_, start_);
        const QPoint left = browser_->viewport()->mapToGlobal(QPoint(0, 0));
        return {QPoint(left.x(), line.top()), QSize(browser_->viewport()->width(), line.height())};
    }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.focusable = role_ == QAccessible::Link;
        s.linked = role_ == QAccessible::Link;
        // A link the keyboard has moved to.
        s.focused = s.focusable && browser_ && browser_->hasFocus() && isSelected(browser_->textCursor());
        return s;
    }

private:
    bool isSelected(const QTextCursor& cursor) const
    {
        return cursor.hasSelection() && cursor.selectionStart() == start_ && cursor.selectionEnd() == end_;
    }

    QPointer<QTextBrowser> browser_;
    QAccessible::Role role_;
    int start_;
    int end_;
    QString words_;
};

// The page's headings and links, in its order.
std::vector<PartAccessible*> newParts(QTextBrowser* browser)
{
    std::vector<PartAccessible*> parts;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            parts.push_back(new PartAccessible(browser, QAccessible::Heading, block.position(),
                                               block.position() + block.length() - 1, block.text()));
        // A link's run of text, however many fragments it is made of.
        QString href;
        int start = 0;
        QString words;
        const auto endLink = [&](int end) {
            if (!href.isEmpty())
                parts.push_back(new PartAccessible(browser, QAccessible::Link, start, end, words));
            href.clear();
            words.clear();
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const QString linkTo = format.isAnchor() ? format.anchorHref() : QString();
            if (linkTo != href) {
                endLink(fragment.position());
                href = linkTo;
                start = fragment.position();
            }
            if (!href.isEmpty())
                words += fragment.text();
        }
        endLink(block.position() + block.length() - 1);
    }
    return parts;
}

// The help page as a screen reader reads a document: its whole text with a
// caret that the arrow keys move, by character, word and line as laid out
// on screen, and its headings and links as its parts.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DocumentAccessible(QTextBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document) {}
    ~DocumentAccessible() override { forgetParts(); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? browser()->documentTitle() : QAccessibleWidget::text(t);
    }

    // The headings and links, in the page's order (the viewport and the
    // scroll bars are not parts of the document).
    int childCount() const override { return static_cast<int>(parts().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessible::Id>& ids = parts();
        return index >= 0 && index < static_cast<int>(ids.size()) ? QAccessible::accessibleInterface(ids[index])
                                                                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessible::Id>& ids = parts();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (QAccessible::accessibleInterface(ids[i]) == child)
                return static_cast<int>(i);
        }
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // The text.
    int characterCount() const override { return std::max(0, document().characterCount() - 1); }
    QString text(int startOffset, int endOffset) const override
    {
        const int count = characterCount();
        return documentText(document(), std::clamp(startOffset, 0, count), std::clamp(endOffset, 0, count));
    }
    // Every boundary type, at, before and after any offset.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        return answer(pieceOrEnd(offset, boundary), startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        const std::pair<int, int> at = pieceOrEnd(offset, boundary);
        if (at.first <= 0)
            return answer({0, 0}, startOffset, endOffset);
        return answer(pieceOrEnd(at.first - 1, boundary), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        const std::pair<int, int> at = pieceOrEnd(offset, boundary);
        const int count = characterCount();
        if (at.second >= count)
            return answer({count, count}, startOffset, endOffset);
        return answer(pieceOrEnd(at.second, boundary), startOffset, endOffset);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.setPosition(std::clamp(position, 0, characterCount()));
        browser()->setTextCursor(cursor);
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        const QTextCursor cursor = browser()->textCursor();
        const bool any = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = any ? cursor.selectionStart() : 0;
        *endOffset = any ? cursor.selectionEnd() : 0;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = browser()->textCursor();
        cursor.setPosition(std::clamp(startOffset, 0, characterCount()));
        cursor.setPosition(std::clamp(endOffset, 0, characterCount()), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    QRect characterRect(int offset) const override
    {
        const int at = std::clamp(offset, 0, characterCount());
        QRect r = caretOnScreen(*browser(), at);
        const QRect next = caretOnScreen(*browser(), std::min(at + 1, characterCount()));
        r.setWidth(next.top() == r.top() ? std::max(1, next.left() - r.left()) : 1);
        return r;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return browser()->cursorForPosition(browser()->viewport()->mapFromGlobal(point)).position();
    }
    // Scrolls the least that shows the range (its start, when it is taller
    // than the view), leaving the caret where it is: a screen reader asks
    // it of each piece it reads on, and a moved caret would stop it.
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        QTextBrowser& b = *browser();
        const int count = characterCount();
        QTextCursor from(b.document());
        from.setPosition(std::clamp(startIndex, 0, count));
        QTextCursor to(b.document());
        to.setPosition(std::clamp(std::max(startIndex, endIndex), 0, count));
        const QRect first = b.cursorRect(from);
        const QRect last = b.cursorRect(to);
        const int height = b.viewport()->height();
        QScrollBar& bar = *b.verticalScrollBar();
        if (first.top() < 0)
            bar.setValue(bar.value() + first.top());
        else if (last.bottom() >= height)
            bar.setValue(bar.value() + std::min(first.top(), last.bottom() - height + 1));
    }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QTextBrowser* browser() const { return static_cast<QTextBrowser*>(widget()); }

    // The piece at `offset`, clamped to the text, cut at its end; an empty
    // one at the end of the text.
    std::pair<int, int> pieceOrEnd(int offset, QAccessible::TextBoundaryType boundary) const
    {
        const int count = characterCount();
        if (boundary == QAccessible::NoBoundary)
            return {0, count};
        if (offset < 0 || offset >= count)
            return {count, count};
        const std::pair<int, int> piece = pieceAt(document(), offset, boundary);
        return {piece.first, std::min(piece.second, count)};
    }
    QString answer(std::pair<int, int> piece, int* startOffset, int* endOffset) const
    {
        *startOffset = piece.first;
        *endOffset = piece.second;
        return text(piece.first, piece.second);
    }
    QTextDocument& document() const { return *browser()->document(); }

    // The parts' objects, made anew when another page is shown.
    const std::vector<QAccessible::Id>& parts() const
    {
        // A page is known by its address (a link within it changes only the
        // fragment) and its length.
        const std::pair<QUrl, int> page{browser()->source().adjusted(QUrl::RemoveFragment), document().characterCount()};
        if (partsOf_ == page)
            return partIds_;
        forgetParts();
        for (PartAccessible* part : newParts(browser()))
            partIds_.push_back(QAccessible::registerAccessibleInterface(part));
        partsOf_ = page;
        return partIds_;
    }
    void forgetParts() const
    {
        for (QAccessible::Id id : partIds_)
            QAccessible::deleteAccessibleInterface(id);
        partIds_.clear();
        partsOf_ = {};
    }

    mutable std::vector<QAccessible::Id> partIds_;
    mutable std::pair<QUrl, int> partsOf_;
};

}  // namespace

QAccessibleInterface* newDocumentAccessible(QTextBrowser* browser)
{
    return new DocumentAccessible(browser);
}

namespace {

// Tells the focus as the browser's caret goes onto a link and off it.
class LinkFocus : public QObject {
public:
    explicit LinkFocus(QTextBrowser* browser) : QObject(browser), browser_(browser)
    {
        connect(browser, &QTextEdit::cursorPositionChanged, this, &LinkFocus::follow);
        browser->installEventFilter(this);
    }

protected:
    // Tab moves to a link with no signal: looked at once the key is done.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                QMetaObject::invokeMethod(this, &LinkFocus::follow, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void follow()
    {
        if (!QAccessible::isActive())
            return;
        QAccessibleInterface* document = QAccessible::queryAccessibleInterface(browser_);
        if (!document)
            return;
        int link = -1;
        for (int i = 0; i < document->childCount() && link < 0; ++i)
            if (document->child(i)->state().focused)
                link = i;
        if (link == told_)
            return;
        told_ = link;
        // The link, or the page again once the caret has left it.
        QAccessibleEvent focused(browser_, QAccessible::Focus);
        focused.setChild(link);
        QAccessible::updateAccessibility(&focused);
    }

    QTextBrowser* browser_;
    // The link last told as the focus, while the caret is on it.
    int told_ = -1;
};

}  // namespace

void followLinkFocus(QTextBrowser* browser)
{
    new LinkFocus(browser);
}

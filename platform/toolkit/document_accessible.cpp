#include "platform/toolkit/document_accessible.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The text of the document from `start` to `end`, paragraphs ending in a
// line feed; a picture's place is a space, so that it is not read out as
// an object that is not there.
QString documentText(QTextDocument& document, int start, int end)
{
    QTextCursor cursor(&document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    return cursor.selectedText()
        .replace(QChar::ParagraphSeparator, u'\n')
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

// One heading of the page, told by its words.
class HeadingAccessible : public QAccessibleInterface {
public:
    HeadingAccessible(QTextBrowser* browser, const QTextBlock& block)
        : browser_(browser), position_(block.position()),
          words_(block.text().remove(QChar::ObjectReplacementCharacter).trimmed())  // no pictures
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
        const QRect line = caretOnScreen(*browser_, position_);
        const QPoint left = browser_->viewport()->mapToGlobal(QPoint(0, 0));
        return {QPoint(left.x(), line.top()), QSize(browser_->viewport()->width(), line.height())};
    }
    QAccessible::Role role() const override { return QAccessible::Heading; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // The caret's heading, when a link has just taken it there.
        s.focused = browser_ && browser_->hasFocus() && browser_->textCursor().block().position() == position_;
        return s;
    }
    int position() const { return position_; }

private:
    QPointer<QTextBrowser> browser_;
    int position_;
    QString words_;
};

// The help page as a screen reader reads a document: its whole text with a
// caret that the arrow keys move, by character, word and line as laid out
// on screen, and its headings as its parts.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DocumentAccessible(QTextBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document) {}
    ~DocumentAccessible() override { forgetHeadings(); }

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

    // The headings, in the page's order (the viewport and the scroll bars
    // are not parts of the document).
    int childCount() const override { return static_cast<int>(headings().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessible::Id>& ids = headings();
        return index >= 0 && index < static_cast<int>(ids.size()) ? QAccessible::accessibleInterface(ids[index])
                                                                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessible::Id>& ids = headings();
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
    void scrollToSubstring(int startIndex, int) override
    {
        setCursorPosition(startIndex);
        browser()->ensureCursorVisible();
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

    // The headings' objects, made anew when another page is shown.
    const std::vector<QAccessible::Id>& headings() const
    {
        // A page is known by its address (a link within it changes only the
        // fragment) and its length.
        const std::pair<QUrl, int> page{browser()->source().adjusted(QUrl::RemoveFragment), document().characterCount()};
        if (headingsOf_ == page)
            return headingIds_;
        forgetHeadings();
        for (QTextBlock block = document().begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().headingLevel() > 0)
                headingIds_.push_back(QAccessible::registerAccessibleInterface(new HeadingAccessible(browser(), block)));
        }
        headingsOf_ = page;
        return headingIds_;
    }
    void forgetHeadings() const
    {
        for (QAccessible::Id id : headingIds_)
            QAccessible::deleteAccessibleInterface(id);
        headingIds_.clear();
        headingsOf_ = {};
    }

    mutable std::vector<QAccessible::Id> headingIds_;
    mutable std::pair<QUrl, int> headingsOf_;
};

}  // namespace

QAccessibleInterface* newDocumentAccessible(QTextBrowser* browser)
{
    return new DocumentAccessible(browser);
}

void tellHeadingAtCaret(QTextBrowser* browser)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(browser);
    if (!document)
        return;
    const int caretBlock = browser->textCursor().block().position();
    for (int i = 0; i < document->childCount(); ++i) {
        if (static_cast<HeadingAccessible*>(document->child(i))->position() != caretBlock)
            continue;
        QAccessibleEvent focused(browser, QAccessible::Focus);
        focused.setChild(i);
        QAccessible::updateAccessibility(&focused);
        return;
    }
}

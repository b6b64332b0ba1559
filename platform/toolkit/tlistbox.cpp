/*
 * Holds a list's entries in a model and gives its view single selection, focus handling and file
 * drops. TListItems keeps the entries in items_ and the number the view knows of in shown_;
 * BeginUpdate lets the two drift apart, and the outermost EndUpdate brings them together again.
 * TListBox works on the selection through the view's selection model, where the selected entry and
 * the current (focused) one are separate. The double-click and Enter handlers run through
 * Application->HandleEvent, while OnDropFiles is called directly.
 */
#include "platform/toolkit/tlistbox.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/text/cut_text.h"
#include "platform/text/file_names.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/errors.h"
#include "platform/toolkit/focus_dots.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <new>

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width stays the style's; the height ignores the font and the text.
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }
    // The entry that has the focus shows it once the keyboard has moved it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (option.state.testFlag(QStyle::State_HasFocus) &&
            option.state.testFlag(QStyle::State_KeyboardFocusChange))
            drawFocusDots(*painter, option.rect);
    }

private:
    int height_;
};

}  // namespace

int TListItems::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shown_;
}

QVariant TListItems::data(const QModelIndex& index, int role) const
{
    // Bounded by shown_, not Count(): entries appended during an update stay out of the view until
    // EndUpdate.
    if (!index.isValid() || index.row() >= shown_)
        return {};
    if (role == Qt::DisplayRole)
        return cutText(items_[static_cast<size_t>(index.row())], kMaxLineCharacters);
    return {};
}

const QString& TListItems::Get(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[static_cast<size_t>(index)];
}

void TListItems::Append(const QString& text)
{
    // Count() and the model's row numbers are int, so the size must fit in one.
    if (items_.size() >= static_cast<size_t>(INT_MAX))
        throw EOutOfResources(QStringLiteral("Unable to insert a line"));
    // Room is made first, so a refusal leaves the list and its views as
    // they were.
    if (items_.size() == items_.capacity()) {
        try {
            // Capacity goes 16, 32, 64 and so on. The push_back below then needs no new storage,
            // so it cannot fail between beginInsertRows and endInsertRows and leave the view
            // waiting.
            items_.reserve(std::max<size_t>(16, items_.size() * 2));
        } catch (const std::bad_alloc&) {
            throw EOutOfResources(QStringLiteral("Unable to insert a line"));
        }
    }
    const int row = Count();
    // Announced when redrawing resumes (EndUpdate).
    if (updateDepth_ > 0) {
        items_.push_back(text);
        return;
    }
    beginInsertRows({}, row, row);
    items_.push_back(text);
    shown_ = Count();
    endInsertRows();
}

void TListItems::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    if (updateDepth_ > 0) {
        // Opened before the erase, because a model must announce a reset before its data changes.
        beginBulkChange();
        items_.erase(items_.begin() + index);
        return;
    }
    beginRemoveRows({}, index, index);
    items_.erase(items_.begin() + index);
    shown_ = Count();
    endRemoveRows();
}

void TListItems::Clear()
{
    if (updateDepth_ > 0) {
        beginBulkChange();
        items_.clear();
        return;
    }
    beginResetModel();
    items_.clear();
    items_.shrink_to_fit();
    shown_ = 0;
    endResetModel();
}

void TListItems::BeginUpdate()
{
    ++updateDepth_;
}

void TListItems::EndUpdate()
{
    // Nested updates announce nothing until the outermost one ends; a call without a BeginUpdate
    // is ignored.
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    // The reset also covers entries appended in the same update, so they need no insertion. In
    // both branches shown_ changes before the end call, since the view asks for rowCount() during
    // it.
    if (resetOpen_) {
        resetOpen_ = false;
        shown_ = Count();
        endResetModel();
    } else if (shown_ < Count()) {
        // With 3 rows shown and 5 entries held, rows 3 to 4 are announced.
        beginInsertRows({}, shown_, Count() - 1);
        shown_ = Count();
        endInsertRows();
    }
}

void TListItems::beginBulkChange()
{
    // Several deletions in one update share a single reset, which EndUpdate closes.
    if (!resetOpen_) {
        resetOpen_ = true;
        beginResetModel();
    }
}

TListBox::TListBox(QWidget* parent) : QListView(parent), items_(this)
{
    setModel(&items_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one entry and use that size for them all, so a long list needs no
    // measuring entry by entry.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

int TListBox::ItemIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TListBox::SetItemIndex(int index)
{
    // Selecting the same entry again neither signals nor scrolls.
    if (index == ItemIndex())
        return;
    if (index < 0 || index >= items_.Count()) {
        // Unlike clear() in DeleteSelected, this leaves the current entry where it was.
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex target = items_.index(index);
    // The focused entry follows the selection only while the list has the
    // keyboard focus: a screen reader hears of focus where it is, and of a
    // selection made elsewhere as a selection.
    if (hasFocus())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->select(target, QItemSelectionModel::ClearAndSelect);
    scrollTo(target);
}

void TListBox::focusInEvent(QFocusEvent* event)
{
    // The base class comes first: with no current entry it may choose one itself, and the step
    // below then moves it to the selected entry. NoUpdate leaves the selection alone.
    QListView::focusInEvent(event);
    if (ItemIndex() >= 0)
        selectionModel()->setCurrentIndex(items_.index(ItemIndex()), QItemSelectionModel::NoUpdate);
    // A screen reader hears of the list's focus after this; the entry's
    // focus is told after that, so the reader says where the list stands.
    QTimer::singleShot(0, this, [this] {
        // Checked when the timer fires, since the focus may have moved on or the list may have
        // been emptied by then.
        if (!hasFocus() || !currentIndex().isValid() || !QAccessible::isActive())
            return;
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(currentIndex().row());
        QAccessible::updateAccessibility(&focused);
    });
}

void TListBox::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    // Drops only the current entry. The selection stays, so ItemIndex() still answers and
    // focusInEvent can return to it.
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void TListBox::DeleteSelected()
{
    // Read before the selection is cleared, after which it would be -1.
    const int index = ItemIndex();
    if (index < 0)
        return;
    // The view would otherwise move the selection to a neighbour; the list
    // box leaves nothing selected.
    selectionModel()->clear();
    items_.Delete(index);
}

void TListBox::FocusAfterRemoval(int row)
{
    if (!hasFocus() || ItemIndex() >= 0 || row < 0)
        return;
    // Removing row 4 of 5 leaves 4 entries, so min(4, 3) focuses row 3, the new last one; removing
    // row 1 focuses the entry that moved up into row 1. Nothing becomes selected.
    if (items_.Count() > 0) {
        // The view tells a screen reader of the entry that has the focus.
        selectionModel()->setCurrentIndex(items_.index(std::min(row, items_.Count() - 1)),
                                          QItemSelectionModel::NoUpdate);
        return;
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void TListBox::SetItemHeight(int pixels)
{
    QAbstractItemDelegate* old = itemDelegate();
    setItemDelegate(new FixedHeightDelegate(pixels, this));
    // The view does not delete a delegate it stops using, so without this each call would leave
    // one more alive as long as the list. It goes only once the new one is in place.
    delete old;
}

void TListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (OnDblClick)
        Application->HandleEvent([this] { OnDblClick(this); });
}

void TListBox::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, which is masked out here; Shift+Enter or
    // Ctrl+Enter still goes to the base class, as does plain Enter when there is no handler.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && OnEnter) {
        event->accept();
        Application->HandleEvent([this] { OnEnter(this); });
        return;
    }
    QListView::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index, const QEvent*) const
{
    return index.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate;
}

QStringList droppedFiles(const QMimeData* data)
{
    // The addresses' own bytes: a file name that is not UTF-8 keeps its
    // bytes, which QUrl would turn into replacement characters.
    QStringList paths;
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return paths;
    for (const QByteArray& line : data->data(QStringLiteral("text/uri-list")).split('\n')) {
        // Lines of a URI list end in CR LF, so trimming removes the CR that the split leaves;
        // lines starting with "#" are comments in that format.
        const QByteArray uri = line.trimmed();
        if (uri.isEmpty() || uri.startsWith('#'))
            continue;
        const std::optional<QString> path = localFileFromUri(uri);
        // One address without a local path empties the whole result, so a mixed drag is refused
        // rather than taken in part.
        if (!path)
            return {};
        paths << *path;
    }
    return paths;
}

void TListBox::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);  // the same answer on entering as on moving
}

void TListBox::dragMoveEvent(QDragMoveEvent* event)
{
    // Decided afresh on each move, so the pointer shows a refusal when no handler is set or no
    // local files are carried.
    if (OnDropFiles && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBox::dropEvent(QDropEvent* event)
{
    const QStringList paths = droppedFiles(event->mimeData());
    if (!OnDropFiles || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

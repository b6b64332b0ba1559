#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The entries of a list box. Changes made while redrawing is suspended are
// announced to the view once when redrawing resumes: entries only appended
// as one insertion, which keeps the selection; anything else as one reset.
class TListItems : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EStringListError "List index out of bounds (%d)" outside the list.
    const QString& Get(int index) const;
    // Raises EOutOfResources "Unable to insert a line" when the list cannot
    // take another entry; the list is then unchanged.
    void Append(const QString& text);
    void Delete(int index);
    void Clear();

    void BeginUpdate();
    void EndUpdate();

private:
    void beginBulkChange();

    std::vector<QString> items_;
    // The rows the view has been told of: the first `shown_` entries, the
    // others appended while redrawing is suspended.
    int shown_ = 0;
    int updateDepth_ = 0;
    bool resetOpen_ = false;
};

class QMimeData;

// The local files a drag carries, in order; none when it carries anything
// else (a web address, text).
QStringList droppedFiles(const QMimeData* data);

// A single-selection list box with the toolkit's semantics: selecting an index
// outside the list is no error and leaves nothing selected; reading an entry
// outside the list raises; a double click anywhere in it raises OnDblClick.
// The user's clicks and keys always select an entry: none of them (Ctrl with
// a click or Space, a click below the entries) leaves the list without a
// selection once it has one. The list has a focused entry only while it has
// the keyboard focus: the selected one, which the keys move; once the
// keyboard has moved the focus, it shows a dotted focus rectangle.
class TListBox : public QListView {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);

    TListItems& Items() { return items_; }
    const TListItems& Items() const { return items_; }

    // The selected entry's index, -1 when none is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Removes the selected entry, if any.
    void DeleteSelected();
    // After the entry at `row` was removed: while the list has the keyboard
    // focus and nothing is selected, the entry now in its place (or the
    // last) takes the focus, or an empty list tells a screen reader of
    // itself, so that the reader says where the user stands.
    void FocusAfterRemoval(int row);

    // Every entry's height in pixels.
    void SetItemHeight(int pixels);

    std::function<void(QObject* sender)> OnDblClick;
    // The Enter key pressed in the list.
    std::function<void(QObject* sender)> OnEnter;
    // Local files dropped on the list (from a file manager), in the order
    // they came; without a handler the list takes no drops.
    std::function<void(const QStringList& paths)> OnDropFiles;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TListItems items_;
};

// SPDX-License-Identifier: MIT
// The list box on Qt.
#include "app/qt/QtListBox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Shows text rows in a single-selection list and hands its copy and menu keys to callbacks, or to
// QListWidget where none is set. Rows and the selection are changed through ShowRow, ClearRows and
// ShowSelection; the user's own gestures pass through selectionCommand, and ItemIndex reads the
// outcome from the selection model. The explanation for an empty list is refreshed when the row
// count leaves or returns to zero. This delegate gives every row the height the list holds in
// rowHeight_.
class RowHeightDelegate : public QStyledItemDelegate {
  public:
    RowHeightDelegate(const int& height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

  private:
    // Bound to the list's own field, so each size hint uses the current height. A copy would stay
    // at 0, the field's value when the delegate is made.
    const int& height_;
};

}  // namespace

QtListBox::QtListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new RowHeightDelegate(rowHeight_, this));
    rowHeight_ = fontMetrics().height();
}

void QtListBox::SetRowHeight(int height) {
    rowHeight_ = height;
    // Sizes already laid out don't follow the field by themselves, so the rows are laid out again.
    doItemsLayout();
}

void QtListBox::SetEmptyText(const QString& text) {
    emptyText_ = text;
    ShowEmptyText();
}

void QtListBox::ShowEmptyText() {
    setAccessibleDescription(count() == 0 ? emptyText_ : QString());
    // The text is drawn in paintEvent, so a change shows only after a repaint.
    viewport()->update();
}

void QtListBox::ShowRow(const std::string& text) {
    addItem(QString::fromStdString(text));
    // Only the first row ends the empty state; later rows leave the description as it is.
    if (count() == 1) ShowEmptyText();
}

void QtListBox::ClearRows() {
    clear();
    ShowEmptyText();
}

void QtListBox::ShowSelection(int row) { setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

int QtListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Single selection leaves at most one index here; -1 stands for no selection.
    return selected.isEmpty() ? -1 : selected.first().row();
}

QItemSelectionModel::SelectionFlags QtListBox::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    // As a list box on Windows: a gesture moves the selection to a row, and
    // nothing takes it away, neither a click beside the rows nor Ctrl on the
    // selected one.
    if (!index.isValid()) return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    return command & QItemSelectionModel::Deselect ? QItemSelectionModel::NoUpdate : command;
}

void QtListBox::keyPressEvent(QKeyEvent* event) {
    // Keys on the number pad carry this extra flag, which would fail the exact comparisons below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (OnCopySerialNumber && event->key() == Qt::Key_C &&
        modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        OnCopySerialNumber();
        event->accept();
        return;
    }
    if (OnCopy && event->matches(QKeySequence::Copy)) {
        OnCopy();
        event->accept();
        return;
    }
    if (OnContextMenu && ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                          (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier))) {
        OnContextMenu(KeyboardMenuPosition());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void QtListBox::contextMenuEvent(QContextMenuEvent* event) {
    if (!OnContextMenu) {
        QListWidget::contextMenuEvent(event);
        return;
    }
    // The Menu key's own event (X11 sends one beside the key) opens at the
    // selected row, as the key does.
    OnContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                              : KeyboardMenuPosition());
    event->accept();
}

QPoint QtListBox::KeyboardMenuPosition() {
    const int row = ItemIndex();
    // Scrolling comes before the rectangle is read, since the rectangle is in viewport coordinates
    // and moves with the scroll position.
    if (row >= 0) scrollToItem(item(row));
    const QRect rect = row >= 0 ? visualItemRect(item(row)) : QRect();
    // With no selected row the rectangle is invalid, and the menu opens at the viewport's top left
    // corner.
    const QPoint local = rect.isValid() ? rect.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(local);
}

void QtListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (count() != 0 || emptyText_.isEmpty()) return;
    // An item view's paint event belongs to its viewport, so the painter must open there and not
    // on the list itself.
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

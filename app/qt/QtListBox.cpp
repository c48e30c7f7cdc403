// The list box on Qt.
#include "QtListBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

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
    doItemsLayout();
}

void QtListBox::ShowRow(const std::string& text) { addItem(QString::fromStdString(text)); }

void QtListBox::ClearRows() { clear(); }

void QtListBox::ShowSelection(int row) { setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

int QtListBox::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void QtListBox::keyPressEvent(QKeyEvent* event) {
    if (OnCopy && event->matches(QKeySequence::Copy)) {
        OnCopy();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// The list box on Qt.
#include "QtListBox.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "DisplayText.h"

namespace {

constexpr int BytesRole = Qt::UserRole;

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

void QtListBox::AppendRow(const std::string& line) {
    auto* item = new QListWidgetItem(QString::fromUtf8(DisplayText(line)));
    item->setData(BytesRole, QByteArray(line.data(), static_cast<qsizetype>(line.size())));
    addItem(item);
}

void QtListBox::RemoveAllRows() { clear(); }

void QtListBox::SelectRow(int row) { setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

int QtListBox::Count() const { return count(); }

std::string QtListBox::RowText(int row) const {
    return item(row)->data(BytesRole).toByteArray().toStdString();
}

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

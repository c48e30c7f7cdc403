// SPDX-License-Identifier: MIT
// A list box on Qt: a list widget that shows the rows TListBox keeps, never
// loses its selection while it has rows, and draws an explanation in place
// of rows while it has none.
#pragma once

#include <QListWidget>
#include <functional>

#include "app/core/ListBox.h"

class QtListBox : public QListWidget, public TListBox {
  public:
    explicit QtListBox(QWidget* parent = nullptr);

    void SetRowHeight(int height);
    // Ctrl+C in the list runs this instead of Qt's own copy, when set.
    std::function<void()> OnCopy;
    // Ctrl+Shift+C in the list, when set.
    std::function<void()> OnCopySerialNumber;
    // The context menu is asked for, by the mouse or the keyboard, to open at
    // this point of the screen; when set.
    std::function<void(const QPoint& globalPos)> OnContextMenu;
    // Drawn centred in the disabled-text colour while the list has no rows,
    // and the list's accessible description meanwhile.
    void SetEmptyText(const QString& text);

    int ItemIndex() const override;

  protected:
    void ShowRow(const std::string& text) override;
    void ClearRows() override;
    void ShowSelection(int row) override;

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

  private:
    // Where the keyboard's context menu opens: below the selected row, which
    // it scrolls into view first.
    QPoint KeyboardMenuPosition();
    void ShowEmptyText();

    int rowHeight_ = 0;
    QString emptyText_;
};

// A list box on Qt: a list widget that shows the rows TListBox keeps.
#pragma once

#include <QListWidget>
#include <functional>

#include "ListBox.h"

class QtListBox : public QListWidget, public TListBox {
  public:
    explicit QtListBox(QWidget* parent = nullptr);

    void SetRowHeight(int height);
    // Ctrl+C in the list runs this instead of Qt's own copy, when set.
    std::function<void()> OnCopy;

    int ItemIndex() const override;

  protected:
    void ShowRow(const std::string& text) override;
    void ClearRows() override;
    void ShowSelection(int row) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int rowHeight_ = 0;
};

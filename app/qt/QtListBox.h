// A list box on Qt: a list widget that keeps each row's 8-bit text as it was
// added and shows it through the text rule.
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

    void AppendRow(const std::string& line) override;
    void RemoveAllRows() override;
    void SelectRow(int row) override;
    int Count() const override;
    std::string RowText(int row) const override;
    int ItemIndex() const override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    int rowHeight_ = 0;
};

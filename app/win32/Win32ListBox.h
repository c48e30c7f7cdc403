// A list box on Win32: a LISTBOX control that keeps each row's 8-bit text as
// it was added and shows it through the text rule.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ListBox.h"

class Win32ListBox : public TListBox {
  public:
    void Attach(HWND control) { control_ = control; }
    HWND Handle() const { return control_; }

    void AppendRow(const std::string& line) override;
    void RemoveAllRows() override;
    void SelectRow(int row) override;
    int Count() const override;
    std::string RowText(int row) const override;
    int ItemIndex() const override;

  private:
    HWND control_ = nullptr;
    std::vector<std::string> rows_;
};

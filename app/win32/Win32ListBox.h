// A list box on Win32: a LISTBOX control that shows the rows TListBox keeps.
#pragma once

#include <windows.h>

#include <string>

#include "ListBox.h"

class Win32ListBox : public TListBox {
  public:
    void Attach(HWND control) { control_ = control; }
    HWND Handle() const { return control_; }

    int ItemIndex() const override;

  protected:
    void ShowRow(const std::string& text) override;
    void ClearRows() override;
    void ShowSelection(int row) override;

  private:
    HWND control_ = nullptr;
};

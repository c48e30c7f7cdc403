// SPDX-License-Identifier: MIT
// A list box on Win32: a LISTBOX control that shows the rows TListBox keeps,
// selects the row under a right click, asks for a context menu, and draws a
// text of its own while it has no rows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/core/ListBox.h"

class Win32ListBox : public TListBox {
  public:
    // Takes over `control`'s right button, context menu and painting.
    void Attach(HWND control);
    HWND Handle() const { return control_; }

    int ItemIndex() const override;

    // What the list shows, centred in the disabled-text colour, while it has
    // no rows; nothing where this is unset or gives "".
    std::function<std::string()> EmptyText;
    // A context menu asked for by the mouse or the keyboard, to open at
    // `screen`.
    std::function<void(POINT screen)> OnContextMenu;

  protected:
    void ShowRow(const std::string& text) override;
    void ClearRows() override;
    void ShowSelection(int row) override;

  private:
    static LRESULT CALLBACK ListProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    void Paint();
    void SelectRowAt(LPARAM clientPoint);
    // Where the context menu opens: at the pointer, or for the keyboard
    // below the selected row, which it scrolls into view first.
    POINT MenuPoint(LPARAM screenPoint);
    void ScrollIntoView(int row);

    HWND control_ = nullptr;
};

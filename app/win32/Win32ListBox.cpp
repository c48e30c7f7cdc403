// The list box on Win32.
#include "Win32ListBox.h"

#include "WindowsText.h"

void Win32ListBox::ShowRow(const std::string& text) {
    const std::wstring shown = WideFromUtf8(text);
    SendMessageW(control_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void Win32ListBox::ClearRows() { SendMessageW(control_, LB_RESETCONTENT, 0, 0); }

void Win32ListBox::ShowSelection(int row) { SendMessageW(control_, LB_SETCURSEL, row, 0); }

int Win32ListBox::ItemIndex() const {
    // LB_ERR, with no row selected, is -1.
    return static_cast<int>(SendMessageW(control_, LB_GETCURSEL, 0, 0));
}

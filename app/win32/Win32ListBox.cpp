// The list box on Win32.
#include "Win32ListBox.h"

#include "DisplayText.h"
#include "WindowsText.h"

void Win32ListBox::AppendRow(const std::string& line) {
    rows_.push_back(line);
    const std::wstring shown = WideFromUtf8(DisplayText(line));
    SendMessageW(control_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void Win32ListBox::RemoveAllRows() {
    rows_.clear();
    SendMessageW(control_, LB_RESETCONTENT, 0, 0);
}

void Win32ListBox::SelectRow(int row) { SendMessageW(control_, LB_SETCURSEL, row, 0); }

int Win32ListBox::Count() const { return static_cast<int>(rows_.size()); }

std::string Win32ListBox::RowText(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

int Win32ListBox::ItemIndex() const {
    // LB_ERR, with no row selected, is -1.
    return static_cast<int>(SendMessageW(control_, LB_GETCURSEL, 0, 0));
}

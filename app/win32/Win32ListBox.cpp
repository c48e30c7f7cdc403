// SPDX-License-Identifier: MIT
// The list box on Win32.
#include "app/win32/Win32ListBox.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "windows/WideText.h"

void Win32ListBox::Attach(HWND control) {
    control_ = control;
    SetWindowSubclass(control, ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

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

LRESULT CALLBACK Win32ListBox::ListProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR /*id*/, DWORD_PTR self) {
    auto& list = *reinterpret_cast<Win32ListBox*>(self);
    switch (message) {
        case WM_PAINT:
            if (wParam == 0 && SendMessageW(control, LB_GETCOUNT, 0, 0) == 0 && list.EmptyText) {
                list.Paint();
                return 0;
            }
            break;
        case WM_SIZE:
            // The empty list's text stays centred.
            if (SendMessageW(control, LB_GETCOUNT, 0, 0) == 0)
                InvalidateRect(control, nullptr, TRUE);
            break;
        case WM_RBUTTONDOWN:
            if (list.OnContextMenu) list.SelectRowAt(lParam);
            break;
        case WM_CONTEXTMENU:
            if (list.OnContextMenu) {
                list.OnContextMenu(list.MenuPoint(lParam));
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(control, ListProc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void Win32ListBox::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control_, &paint);
    // The list's own drawing first: its background and focus.
    DefSubclassProc(control_, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    const std::wstring text = WideFromUtf8(EmptyText());
    if (!text.empty()) {
        RECT client;
        GetClientRect(control_, &client);
        HGDIOBJ previousFont =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control_, WM_GETFONT, 0, 0)));
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        SetBkMode(dc, TRANSPARENT);
        // Broken into lines where the list is too narrow, and centred both ways.
        const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
        RECT area = client;
        DrawTextW(dc, text.c_str(), -1, &area, format | DT_CALCRECT);
        const int height = area.bottom - area.top;
        area = {client.left, client.top + (client.bottom - client.top - height) / 2, client.right,
                client.top + (client.bottom - client.top + height) / 2};
        DrawTextW(dc, text.c_str(), -1, &area, format);
        SelectObject(dc, previousFont);
    }
    EndPaint(control_, &paint);
}

void Win32ListBox::SelectRowAt(LPARAM clientPoint) {
    // A right click on a row selects it first, as on the left button; one on
    // the blank part leaves the selection as it is.
    const LRESULT hit = SendMessageW(control_, LB_ITEMFROMPOINT, 0, clientPoint);
    if (HIWORD(hit) == 0) ShowSelection(LOWORD(hit));
    SetFocus(control_);
}

void Win32ListBox::ScrollIntoView(int row) {
    RECT client;
    GetClientRect(control_, &client);
    const int rowHeight = static_cast<int>(SendMessageW(control_, LB_GETITEMHEIGHT, 0, 0));
    const int rowsInView =
        rowHeight > 0 ? std::max(1, static_cast<int>(client.bottom) / rowHeight) : 1;
    const int top = static_cast<int>(SendMessageW(control_, LB_GETTOPINDEX, 0, 0));
    if (row < top) {
        SendMessageW(control_, LB_SETTOPINDEX, row, 0);
    } else if (row >= top + rowsInView) {
        SendMessageW(control_, LB_SETTOPINDEX, row - rowsInView + 1, 0);
    }
}

POINT Win32ListBox::MenuPoint(LPARAM screenPoint) {
    if (screenPoint != -1) return {GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    // From the keyboard: below the selected row, at the list's corner while
    // no row is selected, or where the list is too low to show a whole row.
    RECT row{};
    RECT client;
    GetClientRect(control_, &client);
    const int selected = ItemIndex();
    if (selected >= 0) ScrollIntoView(selected);
    POINT point{0, 0};
    if (selected >= 0 &&
        SendMessageW(control_, LB_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&row)) !=
            LB_ERR &&
        row.top >= client.top && row.bottom <= client.bottom) {
        point = {row.left, row.bottom};
    }
    ClientToScreen(control_, &point);
    return point;
}

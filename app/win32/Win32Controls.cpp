// SPDX-License-Identifier: MIT
// The panel and the splitter bar on Win32.
#include "app/win32/Win32Controls.h"

#include <windowsx.h>

namespace {

// A bevel `width` pixels wide, light above and left, dark below and right.
void DrawRaised(HWND window, HDC dc, LONG_PTR width) {
    RECT rect;
    GetClientRect(window, &rect);
    // Each pass draws a one-pixel edge and moves inwards by one: width 2 gives two nested edges,
    // width 0 none.
    for (; width > 0; --width) {
        DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
        InflateRect(&rect, -1, -1);
    }
}

void PaintRaised(HWND window, LONG_PTR width) {
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &paint);
    DrawRaised(window, dc, width);
    EndPaint(window, &paint);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A control sends its commands to its direct parent only, so nested panels hand them
            // up one level at a time.
            return SendMessageW(GetParent(window), message, wParam, lParam);
        case WM_PAINT:
            PaintRaised(window, GetWindowLongPtrW(window, GWLP_USERDATA));
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HCURSOR cursor,
                         HICON icon) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    // A system colour stands in for a brush as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = name;
    RegisterClassExW(&windowClass);
}

void RegisterPanelClass(HINSTANCE instance) {
    RegisterWindowClass(instance, PanelClass, PanelProc, LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

// Only stores the width, which PanelProc reads at the next WM_PAINT; the caller has to cause the
// repaint.
void SetPanelBorder(HWND panel, int width) { SetWindowLongPtrW(panel, GWLP_USERDATA, width); }

void Win32SplitterBar::Register(HINSTANCE instance) {
    RegisterWindowClass(instance, ClassName, BarProc, LoadCursorW(nullptr, IDC_SIZENS), nullptr);
}

void Win32SplitterBar::Attach(HWND bar) {
    bar_ = bar;
    // The window keeps this object's address, so the object must not move or go away while the
    // window still gets messages.
    SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK Win32SplitterBar::BarProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // Null until Attach has run, which covers the messages sent during creation.
    auto* bar = reinterpret_cast<Win32SplitterBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (bar == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    // In screen pixels, since the bar itself moves while it is dragged.
    const auto screenY = [window, lParam] {
        // The signed macros matter: under capture the pointer can be above the bar, where y is
        // negative.
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &point);
        return static_cast<int>(point.y);
    };
    switch (message) {
        case WM_LBUTTONDOWN:
            // Capture keeps the moves coming to this window once the pointer has left the narrow
            // bar.
            SetCapture(window);
            bar->pressY_ = screenY();
            if (bar->OnDragStart) bar->OnDragStart();
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == window && bar->OnDrag) {
                // Measured from the press, not from the last move: pressed at 500 and now at 480
                // gives -20.
                bar->OnDrag(screenY() - bar->pressY_);
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) ReleaseCapture();
            return 0;
        case WM_PAINT:
            PaintRaised(window, 1);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

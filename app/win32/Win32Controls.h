// SPDX-License-Identifier: MIT
// The window's two controls of its own, which Win32 does not have: a panel
// with a raised border, and a horizontal splitter bar that reports how far the
// pointer has moved since the bar was pressed, so that the window resizes its
// panes while dragging.
#pragma once

#include <windows.h>

#include <functional>

// A window class on the button-face background; registering it again, for a
// second window in the same process, changes nothing.
void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HCURSOR cursor,
                         HICON icon);

// The panel: a raised border as wide as SetPanelBorder says, and its
// children's commands passed on to its parent.
constexpr const wchar_t* PanelClass = L"TPanel";
void RegisterPanelClass(HINSTANCE instance);
void SetPanelBorder(HWND panel, int width);

class Win32SplitterBar {
  public:
    static constexpr const wchar_t* ClassName = L"TSplitter";
    static void Register(HINSTANCE instance);

    // Takes the messages of `bar`, a window of this class.
    void Attach(HWND bar);
    HWND Handle() const { return bar_; }

    std::function<void()> OnDragStart;
    // Pixels down from where the drag started.
    std::function<void(int offset)> OnDrag;

  private:
    static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND bar_ = nullptr;
    int pressY_ = 0;
};

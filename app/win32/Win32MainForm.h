// SPDX-License-Identifier: MIT
// The main window on Win32: the components of the layout as child windows,
// their placement for the window's size, scale factor and screen density, the
// keys and the focus, and the handlers' wiring to the window's logic.
#pragma once

#include <windows.h>

#include <memory>

#include "app/core/Application.h"
#include "app/core/MainFormLayout.h"
#include "app/core/MainUnit.h"
#include "app/win32/Win32Clipboard.h"
#include "app/win32/Win32Controls.h"
#include "app/win32/Win32ListBox.h"

class Win32MainForm {
  public:
    static constexpr const wchar_t* ClassName = L"TMainForm";
    static constexpr const wchar_t* Caption = L"OSTREL Read Device SerialNumbers";
    // Child window identifiers, clear of IDOK and IDCANCEL, which the dialog
    // manager sends for Enter and Escape.
    enum ControlId : int {
        LogListId = 101,
        MainPanelId,
        Panel5Id,
        UnloadedListId,
        ReloadButtonId,
        CopySNToClipboardId,
        Splitter2Id,
        // The hidden labels that name the list boxes.
        LogLabelId,
        DeviceLinesLabelId,
    };
    // The entries of UnloadedList's context menu.
    enum MenuCommand : UINT {
        CopyLineCommand = 1,
        CopySerialNumberCommand,
    };

    // Creates the window and its components, hidden, then runs FormCreate;
    // an error it raises has been shown in the error box when this returns.
    Win32MainForm(TApplication& application, TMainUnit& unit);
    ~Win32MainForm();
    Win32MainForm(const Win32MainForm&) = delete;
    Win32MainForm& operator=(const Win32MainForm&) = delete;

    // Shows the window for the first time, centred on the primary screen, in
    // the show mode that the program was started with.
    void ShowCentred(int showMode);

    // Test hooks: the window and its controls; the scale factor s from the
    // font, and the one that the figures take (s times the screen's density);
    // LogList's height as the splitter left it.
    HWND Handle() const { return window_; }
    HWND Control(ControlId id) const;
    double ScaleFactor() const { return s_; }
    double PixelScale() const { return scale_; }
    int LogListHeight() const { return logListHeight_; }

    // The window's keys, before a message is dispatched: F5, Ctrl+C and
    // Ctrl+Shift+C in UnloadedList, Tab and Shift+Tab in the tab order, then
    // the dialog manager's arrows and access keys.
    // True when the message has been dealt with.
    bool TranslateKeys(MSG& message);

  private:
    class Busy;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    HWND CreateChild(const wchar_t* className, const wchar_t* text, DWORD style, DWORD exStyle,
                     HWND parent, ControlId id);
    HWND CreateLabel(const wchar_t* text, HWND parent, ControlId id);
    // To the next control in the tab order that is visible and enabled.
    void MoveFocus(bool backwards);
    // Font, scale factor and row heights for the screen density `dpi`.
    void ApplyDensity(UINT dpi);
    void PlaceComponents();
    // Runs one of the logic's handlers, its errors going to the error box.
    void RunHandler(void (TMainForm::*handler)());
    void DragSplitter(int offset);
    // UnloadedList's context menu at `screen`, and the command chosen in it.
    void ShowContextMenu(POINT screen);

    TApplication& application_;
    HWND window_ = nullptr;
    HWND mainPanel_ = nullptr;
    HWND panel5_ = nullptr;
    HWND reloadButton_ = nullptr;
    HWND copyButton_ = nullptr;
    Win32ListBox unloadedList_;
    Win32ListBox logList_;
    Win32SplitterBar splitter_;
    Win32Clipboard clipboard_;
    std::unique_ptr<Busy> busy_;
    std::unique_ptr<TMainForm> form_;
    HFONT font_ = nullptr;
    HWND lastFocus_ = nullptr;
    double s_ = 1;
    double scale_ = 1;
    int logListHeight_ = 0;
    int dragStartLogListHeight_ = 0;
};

// SPDX-License-Identifier: MIT
// A DLL for a system-wide CBT hook that refuses the creation of every window
// of the main window's class, as a system short of resources, or a security
// tool, may refuse it.
#include <windows.h>

#include <cwchar>

#include "app/win32/Win32MainForm.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK
    RefuseMainWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const wchar_t* className = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs->lpszClass;
        // A class may be given by its atom.
        if (!IS_INTRESOURCE(className) && std::wcscmp(className, Win32MainForm::ClassName) == 0) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

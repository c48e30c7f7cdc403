// SPDX-License-Identifier: MIT
// The message loop on Win32.
#include "app/win32/Win32MessageLoop.h"

bool DispatchWaitingMessages(Win32MainForm& form) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return false;
        if (form.TranslateKeys(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return true;
}

void RunMessageLoop(TApplication& application, Win32MainForm& form) {
    // The error box runs a modal loop of its own, which does no idle step.
    while (DispatchWaitingMessages(form)) {
        if (application.DoIdle()) WaitMessage();
    }
}

// SPDX-License-Identifier: MIT
// The message loop on Win32, with the application object's idle step.
#pragma once

#include "app/core/Application.h"
#include "app/win32/Win32MainForm.h"

// Takes every waiting message with PeekMessage and dispatches it, the
// window's keys first. False once WM_QUIT has come.
bool DispatchWaitingMessages(Win32MainForm& form);

// Until the window is closed: the waiting messages; when none is left, the
// idle step, and then WaitMessage unless the step asks to run again at once.
void RunMessageLoop(TApplication& application, Win32MainForm& form);

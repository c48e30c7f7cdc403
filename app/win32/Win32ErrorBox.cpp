// SPDX-License-Identifier: MIT
// The error box on Win32.
#include "app/win32/Win32ErrorBox.h"

#include <windows.h>

#include "text/DisplayText.h"
#include "windows/WideText.h"

// Converts both texts from UTF-8 to UTF-16 and blocks in a message box until the user closes it.
void Win32ErrorBox::ShowError(const std::string& caption, const std::string& message) {
    MessageBoxW(GetActiveWindow(), WideFromUtf8(DisplayText(message)).c_str(),
                WideFromUtf8(DisplayText(caption)).c_str(), MB_OK | MB_ICONSTOP);
}

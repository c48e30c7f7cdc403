// SPDX-License-Identifier: MIT
// The system's own text for a Windows error code.
#include "windows/SystemError.h"

#include <string_view>

// Has the system allocate the message, copies it into a string and trims the copy's end.
std::wstring SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length != 0 ? std::wstring(text, length) : std::wstring();
    // The buffer belongs to this function, and is freed only after reason has its copy.
    LocalFree(text);
    while (!reason.empty() &&
           std::wstring_view(L"\r\n ").find(reason.back()) != std::wstring_view::npos) {
        reason.pop_back();
    }
    return reason;
}

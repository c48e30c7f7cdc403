// SPDX-License-Identifier: MIT
// Text conversions and module paths on Windows.
#include "windows/WindowsText.h"

// Each conversion calls its Win32 function twice, first without a buffer to learn the size, then
// to fill a string of that size, while the module path is read into a buffer that grows until it
// fits.
std::string Utf8FromWide(std::wstring_view text) {
    // The API treats a zero length as an error.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring WideFromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    // With an explicit length, the count includes no terminator.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), size);
    return result;
}

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        // Failure reaches the caller as an empty path.
        if (length == 0) return {};
        // A path that fills the buffer may have been cut short.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // A return of 260 from the first 260-character buffer leads to a retry with 520.
        path.resize(path.size() * 2);
    }
}

// Conversions through WideCharToMultiByte and MultiByteToWideChar.
#include <windows.h>

#include "WideText.h"

// Both conversions call the system function twice, first without a buffer to learn the length,
// then to fill a string of that size. The length is passed explicitly, so the text needs no
// terminator and none is counted. Empty text returns early because these functions refuse a length
// of 0.
std::string Utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring Utf16FromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // Counted in UTF-16 units: a euro sign's three bytes give 1, an emoji's four give 2.
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// UTF-8 and the UTF-16 of the Windows API, both ways.
#pragma once
#ifdef _WIN32

#include <string>
#include <string_view>

std::string Utf8FromUtf16(std::wstring_view text);
std::wstring Utf16FromUtf8(std::string_view utf8);

#endif

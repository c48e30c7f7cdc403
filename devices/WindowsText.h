// UTF-16 and UTF-8 for the Windows API, and the full path of a loaded module.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8FromWide(std::wstring_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The file of `module` (the program for nullptr), of any length.
std::wstring ModuleFileName(HMODULE module);

#endif

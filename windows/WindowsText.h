// SPDX-License-Identifier: MIT
// UTF-16 and UTF-8 for the Windows API, and the full path of a loaded module:
// what the device library's binding and the Win32 window both need of Windows.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::string Utf8FromWide(std::wstring_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// The file of `module` (the program for nullptr), of any length.
std::wstring ModuleFileName(HMODULE module);

// SPDX-License-Identifier: MIT
// The conversion of the program's 8-bit text for a widget or the clipboard.
#pragma once

#include <string>
#include <string_view>

bool IsValidUtf8(std::string_view bytes);

// UTF-8 for the toolkit: text that is valid UTF-8 stays as it is; any other
// text is taken byte by byte as Windows-1252, the code page of catalogue
// files written on Windows.
std::string DisplayText(std::string_view bytes);

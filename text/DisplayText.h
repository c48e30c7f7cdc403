// SPDX-License-Identifier: MIT
// The conversion of the program's 8-bit text for a widget, the clipboard or a
// terminal.
#pragma once

#include <string>
#include <string_view>

// UTF-8: text that is valid UTF-8 stays as it is; any other text is taken
// byte by byte as Windows-1252, the code page of catalogue files written on
// Windows.
std::string DisplayText(std::string_view bytes);

// SPDX-License-Identifier: MIT
// UTF-8: one code point appended, and the check of a whole text.
#pragma once

#include <string>
#include <string_view>

// Writes `code` (at most U+10FFFF) in one to four bytes from `out` on, and
// gives the place after them.
char* WriteUtf8(char* out, char32_t code);

// Appends `code` (at most U+10FFFF) in one to four bytes.
void AppendUtf8(std::string& out, char32_t code);

// False for overlong forms, surrogates, codes beyond U+10FFFF and cut sequences.
bool IsValidUtf8(std::string_view bytes);

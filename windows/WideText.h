// SPDX-License-Identifier: MIT
// UTF-16 and UTF-8 for the Windows API.
#pragma once

#include <string>
#include <string_view>

std::string Utf8FromWide(std::wstring_view text);
// Bytes that are not UTF-8 become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

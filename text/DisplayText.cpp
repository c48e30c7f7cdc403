// SPDX-License-Identifier: MIT
// Valid UTF-8 as it is, anything else as Windows-1252.
#include "text/DisplayText.h"

#include <array>
#include <cstdint>

#include "text/Utf8.h"

namespace {

// 0x80 to 0x9F in Windows-1252; the five bytes it leaves undefined map to the
// C1 control of the same code, as Windows' own conversion does.
constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string DisplayText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        const auto code = static_cast<std::uint8_t>(byte);
        AppendUtf8(text, code >= 0x80 && code <= 0x9F ? Windows1252High[code - 0x80] : code);
    }
    return text;
}

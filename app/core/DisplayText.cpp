// SPDX-License-Identifier: MIT
// Valid UTF-8 as it is, anything else as Windows-1252.
#include "app/core/DisplayText.h"

#include <array>
#include <cstdint>

namespace {

// 0x80 to 0x9F in Windows-1252; the five bytes it leaves undefined map to the
// C1 control of the same code, as Windows' own conversion does.
constexpr std::array<char32_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Handles codes up to 0xFFFF only, as there is no four-byte form; the largest that DisplayText
// passes is 0x2122. For example, 0x20AC becomes the bytes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        int length = 0;
        char32_t code = 0;
        // The lowest code that needs this length: C0 80 decodes to 0, below 0x80, and so is
        // rejected as overlong.
        char32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            // A continuation byte with no lead before it, or a lead of 0xF8 and above.
            return false;
        }
        // A sequence cut short by the end of the text is invalid; this also keeps the loop below
        // from reading past the end.
        if (bytes.size() - i < static_cast<std::size_t>(length)) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes beyond Unicode are not UTF-8.
        if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// The choice covers the whole text: one invalid byte makes every byte Windows-1252, so a valid C3
// A9 elsewhere in it turns into two characters.
std::string DisplayText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string text;
    // An estimate, not a limit: byte 0x80 alone grows to three.
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the table's range.
        const auto code = static_cast<std::uint8_t>(byte);
        AppendUtf8(text, code >= 0x80 && code <= 0x9F ? Windows1252High[code - 0x80] : code);
    }
    return text;
}

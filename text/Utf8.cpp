// SPDX-License-Identifier: MIT
// UTF-8 encoding and its check.
#include "text/Utf8.h"

#include <cstdint>

// Encodes single code points as UTF-8 and checks whole byte strings. AppendUtf8 relies on
// WriteUtf8, which needs room for four bytes and writes no terminator. WriteUtf8 refuses nothing:
// a surrogate comes out as three bytes, which IsValidUtf8 then rejects.
char* WriteUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t code) {
    char bytes[4];
    // The returned pointer ends the range, so only the bytes written are appended.
    out.append(bytes, WriteUtf8(bytes, code));
}

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[i]);
        int length = 0;
        char32_t code = 0;
        // The lowest code that needs this length: C0 80 decodes to 0, below 0x80, and is refused
        // as overlong.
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
            return false;
        }
        // Keeps the loop below from reading past the end; i is less than the size here, so the
        // subtraction cannot wrap.
        if (bytes.size() - i < static_cast<std::size_t>(length)) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes beyond Unicode are not UTF-8.
        if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

// SPDX-License-Identifier: MIT
// The text that the program hands to the clipboard keeper, and its form on
// the keeper's standard input: "UTF8_LENGTH LATIN1_LENGTH\n", the text in
// UTF-8, then the same text in ISO-8859-1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

struct TKeptText {
    std::string Utf8;
    std::string Latin1;
};

// A line of text is all the program copies; this leaves every reply far
// below the smallest request size that an X server accepts.
inline constexpr std::size_t MaxKeptTextBytes = 64 * 1024;

inline std::string KeeperMessage(const TKeptText& text) {
    return std::to_string(text.Utf8.size()) + ' ' + std::to_string(text.Latin1.size()) + '\n' +
           text.Utf8 + text.Latin1;
}

// Throws for bytes in another form, or for a text longer than
// MaxKeptTextBytes in either encoding.
inline TKeptText ParseKeeperMessage(const std::string& bytes) {
    const std::size_t end = bytes.find('\n');
    std::size_t utf8Length = 0;
    std::size_t latin1Length = 0;
    char extra = 0;
    if (end == std::string::npos ||
        std::sscanf(bytes.substr(0, end).c_str(), "%zu %zu%c", &utf8Length, &latin1Length,
                    &extra) != 2 ||
        utf8Length > MaxKeptTextBytes || latin1Length > MaxKeptTextBytes ||
        bytes.size() - end - 1 != utf8Length + latin1Length) {
        throw std::runtime_error("the text does not come in the expected form");
    }
    return {bytes.substr(end + 1, utf8Length), bytes.substr(end + 1 + utf8Length)};
}

// SPDX-License-Identifier: MIT
// The catalogue file's bytes as the text that the INI rules read: a leading
// UTF-8 byte-order mark skipped, UTF-16 text (told by its byte-order mark)
// converted to UTF-8, any other bytes as they are. Takes the bytes in pieces
// of any size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextDecoder {
  public:
    // The text of the next piece of bytes; valid until the next call.
    std::string_view Decode(std::string_view bytes);
    // What is left once the bytes end: a start too short to tell its encoding,
    // or in UTF-16 text a lone high surrogate or an odd last byte, each as U+FFFD.
    std::string_view Finish();

  private:
    enum class Encoding { Unknown, Bytes, Utf16Little, Utf16Big };

    // Decides the encoding from the first bytes, and gives the length of the
    // mark; false while they could still be a mark.
    bool TellEncoding(bool last, std::size_t& mark);
    // Appends the UTF-8 of UTF-16 bytes to text_. A lone surrogate becomes
    // U+FFFD; an odd last byte waits for the next piece.
    void AppendUtf16(std::string_view bytes);

    Encoding encoding_ = Encoding::Unknown;
    std::string head_;  // the first bytes, until they tell the encoding
    std::string text_;  // text that is not a part of the bytes as given
    char oddByte_ = '\0';
    bool hasOddByte_ = false;
    char16_t highSurrogate_ = 0;
};

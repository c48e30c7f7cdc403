// SPDX-License-Identifier: MIT
// Byte-order marks and UTF-16 to UTF-8.
#include "catalogue/TextDecoder.h"

#include <algorithm>
#include <cstdint>

#include "text/Utf8.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

}  // namespace

std::string_view TextDecoder::Decode(std::string_view bytes) {
    if (encoding_ == Encoding::Bytes) return bytes;
    text_.clear();
    if (encoding_ == Encoding::Unknown) {
        // The head came from this piece alone when it starts with it, and then
        // the text is this piece itself.
        const bool headHere = head_.empty();
        const std::string_view piece = bytes;
        const std::size_t take = std::min(bytes.size(), Utf8Mark.size() - head_.size());
        head_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        std::size_t mark = 0;
        if (!TellEncoding(false, mark)) return {};
        if (encoding_ == Encoding::Bytes && headHere) {
            head_.clear();
            return piece.substr(mark);
        }
        const std::string head = std::move(head_);
        head_.clear();
        if (encoding_ == Encoding::Bytes) {
            text_.append(head, mark).append(bytes);
            return text_;
        }
        AppendUtf16(std::string_view(head).substr(mark));
    }
    AppendUtf16(bytes);
    return text_;
}

std::string_view TextDecoder::Finish() {
    text_.clear();
    if (encoding_ == Encoding::Unknown) {
        std::size_t mark = 0;
        TellEncoding(true, mark);
        const std::string head = std::move(head_);
        head_.clear();
        if (encoding_ == Encoding::Bytes) {
            text_.append(head, mark);
        } else {
            AppendUtf16(std::string_view(head).substr(mark));
        }
    }
    // A lone high surrogate, then a unit cut short by the end: each is broken.
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        AppendUtf8(text_, 0xFFFD);
    }
    if (hasOddByte_) {
        hasOddByte_ = false;
        AppendUtf8(text_, 0xFFFD);
    }
    return text_;
}

bool TextDecoder::TellEncoding(bool last, std::size_t& mark) {
    mark = 0;
    if (head_ == Utf8Mark) {
        encoding_ = Encoding::Bytes;
        mark = 3;
    } else if (head_.starts_with("\xFF\xFE") || head_.starts_with("\xFE\xFF")) {
        encoding_ = head_[0] == '\xFF' ? Encoding::Utf16Little : Encoding::Utf16Big;
        mark = 2;
    } else if (!last && (Utf8Mark.starts_with(head_) || head_ == "\xFF" || head_ == "\xFE")) {
        return false;
    } else {
        encoding_ = Encoding::Bytes;
    }
    return true;
}

void TextDecoder::AppendUtf16(std::string_view bytes) {
    // Written in place: at most three bytes of UTF-8 for each unit, and three
    // more for a high surrogate left from the last piece that proves lone.
    const std::size_t start = text_.size();
    text_.resize(start + (bytes.size() / 2 + 2) * 3);
    char* out = text_.data() + start;
    const auto take = [this, &out](std::uint32_t c) {
        if (highSurrogate_ != 0) {
            const std::uint32_t high = highSurrogate_;
            highSurrogate_ = 0;
            if (c >= 0xDC00 && c <= 0xDFFF) {
                out = WriteUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                return;
            }
            out = WriteUtf8(out, 0xFFFD);
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            highSurrogate_ = static_cast<char16_t>(c);
        } else {
            out = WriteUtf8(out, c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
        }
    };
    const bool big = encoding_ == Encoding::Utf16Big;
    const auto unit = [big](unsigned char first, unsigned char second) -> std::uint32_t {
        return big ? (first << 8) | second : (second << 8) | first;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    if (hasOddByte_ && p != end) {
        take(unit(static_cast<unsigned char>(oddByte_), *p++));
        hasOddByte_ = false;
    }
    for (; end - p >= 2; p += 2) {
        const std::uint32_t c = unit(p[0], p[1]);
        // Most catalogue text is ASCII: one byte out, nothing pending.
        if (c < 0x80 && highSurrogate_ == 0) {
            *out++ = static_cast<char>(c);
        } else {
            take(c);
        }
    }
    if (p != end) {
        oddByte_ = static_cast<char>(*p);
        hasOddByte_ = true;
    }
    text_.resize(static_cast<std::size_t>(out - text_.data()));
}

// SPDX-License-Identifier: MIT
// INI text parsed in one streaming pass. Each line is taken apart as its bytes
// arrive, into fields that keep only as much as the list and value limits can
// let through, so neither the file nor one of its lines is ever held whole.
#include "catalogue/IniParser.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/Utf8.h"

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t ChunkSize = std::size_t{1} << 16;

// Space, TAB, VT and FF, by one test of a bit.
bool IsBlank(char c) {
    constexpr std::uint64_t Blanks = std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' |
                                     std::uint64_t{1} << '\v' | std::uint64_t{1} << '\f';
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && (Blanks >> u & 1) != 0;
}

// The line ends (LF or CR) of one piece in turn, found a block of bytes at a
// time with a mask of the line ends and NULs in it, so that a short line costs
// a bit test, not a search of its own.
class LineEnds {
  public:
    LineEnds(const char* begin, const char* end) : block_(begin), end_(end) { Load(); }

    // The next line end, or the piece's end; `nul` tells whether a NUL stands
    // between the previous line end and it.
    const char* Next(bool& nul) {
        while (stops_ == 0) {
            if (nuls_ != 0) afterNul_ = true;
            if (end_ - block_ <= Width) return end_;
            block_ += Width;
            Load();
        }
        const int at = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        nul = afterNul_;
        afterNul_ = false;
        if (nuls_ != 0) {
            // The bits at and below the line end; unsigned, so at 63 the shift wraps to all.
            const Mask upTo = (Mask{2} << at) - 1;
            nul = nul || (nuls_ & upTo) != 0;
            nuls_ &= ~upTo;
        }
        return block_ + at;
    }

  private:
    using Mask = std::uint64_t;
#if defined(__SSE2__)
    static constexpr std::ptrdiff_t Width = 64;
#else
    static constexpr std::ptrdiff_t Width = 8;
#endif

    void Load() {
        stops_ = nuls_ = 0;
        if (end_ - block_ >= Width) {
#if defined(__SSE2__)
            for (int i = 0; i < 4; ++i) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_ + 16 * i));
                const auto stops = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))));
                const auto nuls = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
                stops_ |= Mask{stops} << (16 * i);
                nuls_ |= Mask{nuls} << (16 * i);
            }
            return;
#else
            if constexpr (std::endian::native == std::endian::little) {
                // High bit of each zero byte, exactly: no carry crosses a byte.
                constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7Fu;
                constexpr std::uint64_t Ones = 0x0101010101010101u;
                const auto zeroBytes = [](std::uint64_t v) {
                    return ~(((v & Lows) + Lows) | v | Lows);
                };
                // One bit per byte, at the byte's position.
                const auto packed = [](std::uint64_t highs) {
                    return ((highs >> 7) * 0x0102040810204080u) >> 56;
                };
                std::uint64_t word;
                std::memcpy(&word, block_, sizeof word);
                stops_ = packed(zeroBytes(word ^ (Ones * '\n')) | zeroBytes(word ^ (Ones * '\r')));
                nuls_ = packed(zeroBytes(word));
                return;
            }
#endif
        }
        const std::ptrdiff_t size = std::min(end_ - block_, Width);
        for (std::ptrdiff_t i = 0; i < size; ++i) {
            const char c = block_[i];
            if (c == '\n' || c == '\r') stops_ |= Mask{1} << i;
            if (c == '\0') nuls_ |= Mask{1} << i;
        }
    }

    const char* block_;
    const char* const end_;
    Mask stops_ = 0;
    Mask nuls_ = 0;
    bool afterNul_ = false;  // a NUL stood in an earlier block of the line in hand
};

// The text from `begin` to `end` as a name, key or value: cut at a NUL when
// `nul` says one may stand in it, blanks trimmed from both ends. This and the
// parser's per-line steps are inlined into the line loop, which runs them for
// nearly every line: the calls alone cost a third of the parse.
[[gnu::always_inline]] inline std::string_view FieldText(const char* begin, const char* end,
                                                         bool nul) {
    if (nul) {
        if (const void* at = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin))) {
            end = static_cast<const char*>(at);
        }
    }
    while (begin != end && IsBlank(*begin)) ++begin;
    while (end != begin && IsBlank(end[-1])) --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

void IniParser::Field::Feed(const char* text, std::size_t size) {
    if (cut_) return;
    if (const void* nul = std::memchr(text, '\0', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        cut_ = true;
    }
    if (count_ == 0) {
        while (size != 0 && IsBlank(*text)) ++text, --size;
    }
    if (size == 0) return;
    if (kept_.size() < room_) kept_.append(text, std::min(size, room_ - kept_.size()));
    std::size_t end = size;
    while (end != 0 && IsBlank(text[end - 1])) --end;
    if (end != 0) {
        trimmed_ = count_ + end;
        last_ = text[end - 1];
    }
    count_ += size;
}

void IniParser::Field::Clear() {
    kept_.clear();
    count_ = 0;
    trimmed_ = 0;
    last_ = '\0';
    cut_ = false;
}

void IniParser::Feed(std::string_view bytes) {
    if (finished_ || full_) return;
    if (encoding_ == Encoding::Unknown) {
        const std::size_t take = std::min(bytes.size(), Utf8Mark.size() - head_.size());
        head_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (!TellEncoding(false)) return;
    }
    Decode(bytes.data(), bytes.size());
}

bool IniParser::TellEncoding(bool last) {
    const std::string head = std::move(head_);
    head_.clear();
    std::size_t mark = 0;
    if (head == Utf8Mark) {
        encoding_ = Encoding::Bytes;
        mark = 3;
    } else if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
        encoding_ = head[0] == '\xFF' ? Encoding::Utf16Little : Encoding::Utf16Big;
        mark = 2;
    } else if (!last && (Utf8Mark.starts_with(head) || head == "\xFF" || head == "\xFE")) {
        head_ = head;
        return false;
    } else {
        encoding_ = Encoding::Bytes;
    }
    Decode(head.data() + mark, head.size() - mark);
    return true;
}

void IniParser::Decode(const char* bytes, std::size_t size) {
    if (encoding_ == Encoding::Bytes) {
        FeedText(bytes, size);
        return;
    }
    // A lone surrogate becomes U+FFFD; an odd last byte is dropped.
    utf8_.clear();
    const auto unit = [this](char first, char second) {
        const auto a = static_cast<unsigned char>(first);
        const auto b = static_cast<unsigned char>(second);
        const std::uint32_t c = encoding_ == Encoding::Utf16Big ? (a << 8) | b : (b << 8) | a;
        if (highSurrogate_ != 0) {
            const std::uint32_t high = highSurrogate_;
            highSurrogate_ = 0;
            if (c >= 0xDC00 && c <= 0xDFFF) {
                AppendUtf8(utf8_, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                return;
            }
            AppendUtf8(utf8_, 0xFFFD);
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            highSurrogate_ = static_cast<char16_t>(c);
        } else {
            AppendUtf8(utf8_, c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
        }
    };
    std::size_t i = 0;
    if (hasOddByte_ && size != 0) {
        unit(oddByte_, bytes[0]);
        hasOddByte_ = false;
        i = 1;
    }
    for (; i + 1 < size; i += 2) unit(bytes[i], bytes[i + 1]);
    if (i < size) {
        oddByte_ = bytes[i];
        hasOddByte_ = true;
    }
    FeedText(utf8_.data(), utf8_.size());
}

void IniParser::Finish() {
    if (finished_) return;
    if (encoding_ == Encoding::Unknown) TellEncoding(true);
    if (highSurrogate_ != 0) {
        highSurrogate_ = 0;
        utf8_.clear();
        AppendUtf8(utf8_, 0xFFFD);
        FeedText(utf8_.data(), utf8_.size());
    }
    EndLine();
    finished_ = true;
}

[[gnu::always_inline]] inline void IniParser::TakeLine(const char* text, const char* const end,
                                                       bool nul) {
    while (text != end && IsBlank(*text)) ++text;
    if (text == end || *text == ';') return;
    if (*text == '[') {
        const char* close = end;
        while (close != text + 1 && close[-1] != ']') --close;
        if (close != text + 1) {
            const std::string_view name = FieldText(text + 1, close - 1, nul);
            OpenSection(name, name.size());
            return;
        }
        // Without a "]" it is no header, and then perhaps a key line.
    }
    if (!inSection_ || !keysOpen_) return;
    const char* const equals = std::find(text, end, '=');
    if (equals == end) return;
    const std::string_view key = FieldText(text, equals, nul);
    const std::string_view value = FieldText(equals + 1, end, nul);
    TakeKey(key, key.size(), value, value.size(), value.empty() ? '\0' : value.back());
}

void IniParser::FeedLine(const char* text, std::size_t size) {
    if (line_ == Line::Fresh) {
        while (size != 0 && IsBlank(*text)) ++text, --size;
        if (size == 0) return;
        const bool keysWanted = inSection_ && keysOpen_;
        if (*text == ';') {
            line_ = Line::Ignored;
        } else if (*text == '[') {
            // Without a "]" it is no header, and then perhaps a key line.
            line_ = Line::Header;
            keyToo_ = keysWanted;
            if (keyToo_) FeedKey(text, 1);
            ++text, --size;
        } else {
            line_ = keysWanted ? Line::Key : Line::Ignored;
        }
    }
    switch (line_) {
        case Line::Header:
            FeedHeader(text, size);
            if (keyToo_ && bracketSeen_) {
                // A header after all, whatever follows.
                keyToo_ = false;
                key_.Clear();
                value_.Clear();
                equalsSeen_ = false;
            }
            if (keyToo_) FeedKey(text, size);
            break;
        case Line::Key:
            FeedKey(text, size);
            break;
        case Line::Fresh:
        case Line::Ignored:
            break;
    }
}

void IniParser::FeedHeader(const char* text, std::size_t size) {
    // The name ends at the last "]" of the line; of those in this piece, only
    // the last can be it.
    std::size_t close = size;
    while (close != 0 && text[close - 1] != ']') --close;
    if (close == 0) {
        name_.Feed(text, size);
        return;
    }
    name_.Feed(text, close - 1);
    nameLength_ = name_.TrimmedLength();
    bracketSeen_ = true;
    name_.Feed(text + close - 1, size - close + 1);
}

void IniParser::FeedKey(const char* text, std::size_t size) {
    if (!equalsSeen_) {
        const void* equals = std::memchr(text, '=', size);
        if (equals == nullptr) {
            key_.Feed(text, size);
            return;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(equals) - text);
        key_.Feed(text, at);
        equalsSeen_ = true;
        text += at + 1;
        size -= at + 1;
    }
    value_.Feed(text, size);
}

[[gnu::always_inline]] inline void IniParser::OpenSection(std::string_view kept,
                                                          std::size_t length) {
    if (length == 0) {
        inSection_ = false;
    } else if (sectionsUsed_ + length + 1 > IniListLimit) {
        inSection_ = false;
        full_ = true;
    } else {
        sectionsUsed_ += length + 1;
        inSection_ = true;
        keysOpen_ = true;
        keysUsed_ = 1;
        handler_.Section(kept.substr(0, length));
    }
}

[[gnu::always_inline]] inline void IniParser::TakeKey(std::string_view key, std::size_t keyLength,
                                                      std::string_view value,
                                                      std::size_t valueLength, char lastNonBlank) {
    if (keyLength == 0) return;
    if (keysUsed_ + keyLength + 1 > IniListLimit) {
        keysOpen_ = false;
        return;
    }
    keysUsed_ += keyLength + 1;
    std::size_t start = 0;
    if (valueLength >= 2 && (value[0] == '"' || value[0] == '\'') && lastNonBlank == value[0]) {
        start = 1;
        valueLength -= 2;
    }
    handler_.Key(key.substr(0, keyLength),
                 value.substr(start, std::min(valueLength, IniValueLimit)));
}

void IniParser::EndLine() {
    if (line_ == Line::Header && bracketSeen_) {
        OpenSection(name_.Prefix(nameLength_), nameLength_);
    } else if ((line_ == Line::Key || keyToo_) && equalsSeen_) {
        const std::size_t valueLength = value_.TrimmedLength();
        TakeKey(key_.Prefix(key_.TrimmedLength()), key_.TrimmedLength(), value_.Prefix(valueLength),
                valueLength, value_.LastNonBlank());
    }
    if (line_ == Line::Fresh) return;
    if (line_ == Line::Header) {
        name_.Clear();
        bracketSeen_ = false;
        nameLength_ = 0;
    }
    if (line_ == Line::Key || keyToo_) {
        key_.Clear();
        value_.Clear();
        equalsSeen_ = false;
    }
    keyToo_ = false;
    line_ = Line::Fresh;
}

void IniParser::FeedText(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    LineEnds lineEnds(text, end);
    // CR LF needs no pairing: the empty line between the two is ignored like
    // any blank line.
    while (!full_) {
        bool nul = false;
        const char* const lineEnd = lineEnds.Next(nul);
        if (lineEnd == end) {
            // The line goes on in the next piece: only its bounded fields are kept.
            if (p != end) FeedLine(p, static_cast<std::size_t>(end - p));
            return;
        }
        if (line_ == Line::Fresh) {
            // A whole line in this piece, so most lines, is parsed where it stands.
            TakeLine(p, lineEnd, nul);
        } else {
            if (lineEnd != p) FeedLine(p, static_cast<std::size_t>(lineEnd - p));
            EndLine();
        }
        p = lineEnd + 1;
    }
}

bool ReadIniFile(const std::filesystem::path& file, IniParser& parser) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Read on to the end even once the parser takes nothing more, so that a
    // file that fails part-way always counts as unreadable.
    const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
    while (in.read(chunk.get(), static_cast<std::streamsize>(ChunkSize)) || in.gcount() > 0) {
        parser.Feed(std::string_view(chunk.get(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) return false;
    parser.Finish();
    return true;
}

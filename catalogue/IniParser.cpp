// SPDX-License-Identifier: MIT
// INI text parsed in one streaming pass. Each line is taken apart as its bytes
// arrive, into fields that keep only as much as the list and value limits can
// let through, so neither the file nor one of its lines is ever held whole.
#include "catalogue/IniParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "catalogue/LineEnds.h"

namespace {

constexpr std::size_t ChunkSize = std::size_t{1} << 16;

// Space, TAB, VT and FF, by one test of a bit.
bool IsBlank(char c) {
    constexpr std::uint64_t Blanks = std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' |
                                     std::uint64_t{1} << '\v' | std::uint64_t{1} << '\f';
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' && (Blanks >> u & 1) != 0;
}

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
    const std::string_view text = decoder_.Decode(bytes);
    if (!text.empty()) FeedText(text.data(), text.size());
}

void IniParser::Finish() {
    if (finished_) return;
    if (!full_) {
        const std::string_view text = decoder_.Finish();
        if (!text.empty()) FeedText(text.data(), text.size());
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
    return ReadIniStream(in, parser);
}

bool ReadIniStream(std::istream& in, IniParser& parser) {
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

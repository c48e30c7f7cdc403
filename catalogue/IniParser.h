// SPDX-License-Identifier: MIT
// The catalogue file's reader. One pass over the INI text, taken in pieces of
// any size, hands on only what the Windows profile-file service's list and
// value limits let through: the sections whose names fit the section list, and
// of each such section the keys whose names fit its key list, values cut to
// their first 2,047 characters, to a handler that keeps what it needs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "catalogue/TextDecoder.h"

// Room of a name list, counting one terminator after each name and one after the last.
inline constexpr std::size_t IniListLimit = 16384;
inline constexpr std::size_t IniValueLimit = 2047;

// Receives what a pass lets through, in file order.
class IniHandler {
  public:
    virtual ~IniHandler() = default;
    // A section whose name fits whole into the section list, one call per occurrence.
    virtual void Section(std::string_view name) = 0;
    // A key of the section named last, whose name fits whole into that section's
    // key list; the value trimmed, unquoted and cut to IniValueLimit. The views
    // are valid during the call only.
    virtual void Key(std::string_view name, std::string_view value) = 0;
};

// Parses INI text in one pass. Whatever way the text is split into pieces, it
// keeps no more than the bounded parts of one line that can still be listed.
// A leading UTF-8 byte-order mark is skipped and UTF-16 text (with its
// byte-order mark) is converted to UTF-8 on the way.
class IniParser {
  public:
    explicit IniParser(IniHandler& handler) : handler_(handler) {}

    void Feed(std::string_view bytes);
    // Ends the last line; the parser takes nothing after it.
    void Finish();

  private:
    // A name, key or value as it streams in: cut at a NUL, leading blanks
    // skipped, the first `room` characters kept, and the length up to the last
    // non-blank counted however long the text is.
    class Field {
      public:
        explicit Field(std::size_t room) : room_(room) {}
        void Feed(const char* text, std::size_t size);
        void Clear();
        // The first `length` characters, as far as they were kept.
        std::string_view Prefix(std::size_t length) const {
            return std::string_view(kept_).substr(0, length);
        }
        std::size_t TrimmedLength() const { return trimmed_; }
        char LastNonBlank() const { return last_; }

      private:
        std::size_t room_;
        std::string kept_;
        std::size_t count_ = 0;    // characters after the leading blanks
        std::size_t trimmed_ = 0;  // of them, up to the last non-blank
        char last_ = '\0';
        bool cut_ = false;  // a NUL ended it
    };
    enum class Line { Fresh, Ignored, Header, Key };

    void FeedText(const char* text, std::size_t size);
    // One whole line, without its line end; `nul` when a NUL may stand in it.
    void TakeLine(const char* text, const char* end, bool nul);
    // Parts of a line that spans pieces, without its line end.
    void FeedLine(const char* text, std::size_t size);
    void FeedHeader(const char* text, std::size_t size);
    void FeedKey(const char* text, std::size_t size);
    void EndLine();
    // A header's name, as far as kept, and its whole trimmed length.
    void OpenSection(std::string_view kept, std::size_t length);
    // A key line's key and value, each as far as kept with its whole trimmed
    // length; the value's last non-blank character decides its quotes.
    void TakeKey(std::string_view key, std::size_t keyLength, std::string_view value,
                 std::size_t valueLength, char lastNonBlank);

    IniHandler& handler_;
    bool full_ = false;  // a section name did not fit: nothing later can be listed
    bool finished_ = false;

    TextDecoder decoder_;

    bool inSection_ = false;
    bool keysOpen_ = false;  // the section's key list still has room
    std::size_t sectionsUsed_ = 1;
    std::size_t keysUsed_ = 1;

    Line line_ = Line::Fresh;
    bool keyToo_ = false;         // header: read as a key line too, should no "]" come
    bool bracketSeen_ = false;    // header: a "]" stood after the "["
    std::size_t nameLength_ = 0;  // header: the name's length up to the last "]"
    bool equalsSeen_ = false;
    Field name_{IniListLimit};
    Field key_{IniListLimit};
    Field value_{IniValueLimit + 1};  // room for an opening quote
};

// Reads `file` through `parser` in chunks and finishes it. False when `file` is
// no regular file or cannot be read to its end; the handler may then have been
// given part of it.
bool ReadIniFile(const std::filesystem::path& file, IniParser& parser);

// The same for a stream opened in binary mode, such as a pipe: read to its
// end, in the same chunks. False when reading fails part-way.
bool ReadIniStream(std::istream& in, IniParser& parser);

// True when `a` and `b` are equal with ASCII letters compared without regard to case.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        // Otherwise equal only as the two cases of one letter.
        const auto lower = static_cast<unsigned char>(x | 0x20);
        if (lower != (y | 0x20) || lower < 'a' || lower > 'z') return false;
    }
    return true;
}

// The catalogue file's reader. One pass over the INI text, taken in pieces of
// any size, hands on only what the Windows profile-file service's list and
// value limits let through: the sections whose names fit the section list, and
// of each such section the keys whose names fit its key list, values cut to
// their first 2,047 characters. IniFile keeps that much in memory and answers
// the service's questions from it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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
    enum class Encoding { Unknown, Bytes, Utf16Little, Utf16Big };
    enum class Line { Fresh, Ignored, Header, Key };

    // Decides the encoding from the first bytes; false while they could still be a mark.
    bool TellEncoding(bool last);
    void Decode(const char* bytes, std::size_t size);
    void FeedText(const char* text, std::size_t size);
    // Parts of one line, without its line end.
    void FeedLine(const char* text, std::size_t size);
    void FeedHeader(const char* text, std::size_t size);
    void FeedKey(const char* text, std::size_t size);
    void EndLine();

    IniHandler& handler_;
    bool full_ = false;  // a section name did not fit: nothing later can be listed
    bool finished_ = false;

    Encoding encoding_ = Encoding::Unknown;
    std::string head_;  // the first bytes, until they tell the encoding
    std::string utf8_;  // converted UTF-16 text of one piece
    char oddByte_ = '\0';
    bool hasOddByte_ = false;
    char16_t highSurrogate_ = 0;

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

struct IniEntry {
    std::string_view Key;
    std::string_view Value;
};

class IniFile {
  public:
    static constexpr std::size_t ListLimit = IniListLimit;
    static constexpr std::size_t ValueLimit = IniValueLimit;

    // A file without sections.
    IniFile() = default;
    // What a pass over `text` lets through.
    explicit IniFile(std::string_view text);
    // What a pass over `file` lets through; a missing, unreadable or
    // non-regular file gives a file without sections.
    static IniFile Read(const std::filesystem::path& file);

    // The views below point into this object and live as long as it does.

    // Names of the sections in file order, one per occurrence, as far as they
    // fit whole into ListLimit. Sections are addressed by their position here.
    std::vector<std::string_view> SectionNames() const;
    // Key names of one section occurrence in file order, as far as they fit
    // whole into ListLimit.
    std::vector<std::string_view> KeyNames(std::size_t section) const;
    // Value of the first listed key of that name (case-blind) in the section;
    // empty when there is none.
    std::string_view Value(std::size_t section, std::string_view key) const;
    // One entry per listed key whose value is not empty, in key order.
    std::vector<IniEntry> Entries(std::size_t section) const;

  private:
    // A piece of text_.
    struct Span {
        std::size_t Offset = 0;
        std::size_t Length = 0;
    };
    struct Key {
        Span Name;
        Span Value;
    };
    struct Section {
        Span Name;
        std::size_t FirstKey = 0;  // into keys_; a section's keys are contiguous
        std::size_t KeyCount = 0;
    };
    class Store;

    std::string_view View(Span span) const {
        return std::string_view(text_).substr(span.Offset, span.Length);
    }

    std::string text_;  // the listed names and values, one after another
    std::vector<Section> sections_;
    std::vector<Key> keys_;
};

// True when `a` and `b` are equal with ASCII letters compared without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);

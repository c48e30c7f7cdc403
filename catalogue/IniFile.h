// The catalogue file's reader: INI text read once into memory, then asked for
// section names, a section's key names and a key's value, with the same
// limits as the Windows profile-file service.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct IniEntry {
    std::string_view Key;
    std::string_view Value;
};

class IniFile {
  public:
    // Room of a name list, counting one terminator after each name and one after the last.
    static constexpr std::size_t ListLimit = 16384;
    static constexpr std::size_t ValueLimit = 2047;

    // A file without sections.
    IniFile() = default;
    // Parses `bytes` in one pass; a leading UTF-8 byte-order mark is skipped and
    // UTF-16 text (with its byte-order mark) is converted to UTF-8.
    explicit IniFile(std::string bytes);
    // The parsed content of `file`; a missing, unreadable or non-regular file
    // gives a file without sections.
    static IniFile Read(const std::filesystem::path& file);

    // The views below point into this object and live as long as it does.

    // Names of the sections in file order, one per occurrence, as far as they
    // fit whole into ListLimit. Sections are addressed by their position here.
    std::vector<std::string_view> SectionNames() const;
    // Key names of one section occurrence in file order, as far as they fit
    // whole into ListLimit.
    std::vector<std::string_view> KeyNames(std::size_t section) const;
    // Value of the first key of that name (case-blind) in the section; empty
    // when there is none.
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

    std::string_view View(Span span) const {
        return std::string_view(text_).substr(span.Offset, span.Length);
    }
    std::size_t ListedKeyCount(const Section& section) const;

    std::string text_;
    std::vector<Section> sections_;
    std::vector<Key> keys_;
};

// True when `a` and `b` are equal with ASCII letters compared without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);

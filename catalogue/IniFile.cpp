// INI text parsed in one streaming pass. Each line is taken apart as its bytes
// arrive, into fields that keep only as much as the list and value limits can
// let through, so neither the file nor one of its lines is ever held whole.
#include "catalogue/IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>

namespace {

// Turns raw bytes into INI sections and keys and offers them either as handler calls or as a
// stored, searchable text. Bytes pass from Feed through the encoding check and Decode to FeedText,
// which cuts them into lines; FeedLine sorts each line's pieces into the name, key and value
// fields, and EndLine judges the finished line and calls the handler. Since a piece may end at any
// byte, the state of an unfinished line lives in the parser between calls. Finish has to come
// after the last Feed, or a last line without a line end is lost.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t ChunkSize = std::size_t{1} << 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Folds ASCII letters only, so bytes of UTF-8 sequences compare exactly. The unsigned result makes
// bytes from 0x80 up sort after ASCII whether or not char is signed.
unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

// Expects a code point that is no surrogate and at most 0x10FFFF, which Decode sees to. For
// example, 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The first LF or CR from `p` on, or `end`. Eight bytes at a time while none
// is among them: most lines of a catalogue are longer than that.
const char* FindLineEnd(const char* p, const char* const end) {
    constexpr std::uint64_t Ones = 0x0101010101010101u;
    constexpr std::uint64_t Highs = 0x8080808080808080u;
    // Subtracting one from each byte sets the high bit of a zero byte, and `~v` rules out bytes
    // that had it already. A borrow can mark a neighbour of a zero byte too, so the result tells
    // that there is one, not where.
    const auto hasZeroByte = [](std::uint64_t v) { return ((v - Ones) & ~v & Highs) != 0; };
    while (end - p >= 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since `p` can have any alignment.
        std::memcpy(&word, p, sizeof word);
        // The XOR turns each byte equal to the line end into zero. The byte loop below then finds
        // its place, and also handles the last seven bytes or fewer.
        if (hasZeroByte(word ^ (Ones * '\n')) || hasZeroByte(word ^ (Ones * '\r'))) break;
        p += 8;
    }
    while (p < end && *p != '\n' && *p != '\r') ++p;
    return p;
}

}  // namespace

// The sizes are compared first because std::equal takes no end for `b` and would read past a
// shorter one.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

// Adds a piece of the field, trimmed as if the whole had come at once. `count_` runs from the
// first non-blank character, `trimmed_` ends after the last one so far. With "ab " and then " c",
// trimmed_ goes from 2 to 3 + 2 = 5, so the inner blanks count once more text follows them.
void IniParser::Field::Feed(const char* text, std::size_t size) {
    if (cut_) return;
    // A NUL ends the field: the text before it still counts, and everything after it is dropped
    // until Clear.
    if (const void* nul = std::memchr(text, '\0', size)) {
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
        cut_ = true;
    }
    // Blanks are skipped only before the field's first character; later ones may be inner blanks.
    if (count_ == 0) {
        while (size != 0 && IsBlank(*text)) ++text, --size;
    }
    if (size == 0) return;
    // Only the kept text is capped. The counts go on past `room_`, so the limits in EndLine are
    // checked against the field's real length.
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
        // The mark may be spread over several calls, so up to three bytes are gathered in `head_`
        // before anything is decoded.
        const std::size_t take = std::min(bytes.size(), Utf8Mark.size() - head_.size());
        head_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (!TellEncoding(false)) return;
    }
    Decode(bytes.data(), bytes.size());
}

// Decides the encoding from the gathered bytes and passes on those behind the mark. Returns false,
// holding the bytes back, while they could still be the start of a mark; with `last` set there is
// nothing to wait for, and a partial mark is taken as text.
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
    // With a two-byte mark, a third gathered byte is half a UTF-16 unit; Decode keeps it until its
    // partner arrives.
    Decode(head.data() + mark, head.size() - mark);
    return true;
}

// UTF-16 is converted before lines are looked for, because a byte 0x0A may be half of another
// character, as in U+010A.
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
                // For example, D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                AppendUtf8(utf8_, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
                return;
            }
            // The waiting high surrogate had no partner. The current unit is still to be handled
            // below, and may itself be a high surrogate.
            AppendUtf8(utf8_, 0xFFFD);
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            highSurrogate_ = static_cast<char16_t>(c);
        } else {
            AppendUtf8(utf8_, c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
        }
    };
    std::size_t i = 0;
    // Completes the unit that the previous piece split. An empty piece leaves the odd byte
    // waiting.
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

// Settles what was waiting for more input: an undecided encoding, a high surrogate without its
// partner, and a last line without a line end. A second call does nothing.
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

void IniParser::FeedText(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    // CR LF needs no pairing: the empty line between the two is ignored like
    // any blank line.
    while (p < end && !full_) {
        const char* const lineEnd = FindLineEnd(p, end);
        if (lineEnd != p) FeedLine(p, static_cast<std::size_t>(lineEnd - p));
        if (lineEnd == end) return;  // the line goes on in the next piece
        EndLine();
        p = lineEnd + 1;
    }
}

// Takes a piece of a line, without its line end. The first non-blank character decides the kind of
// line; a piece of blanks alone leaves it Fresh, so the next piece can still decide.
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
            // The "[" belongs to the key if no "]" comes: "[a=b" in an open section gives the key
            // "[a" with the value "b".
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
    // Noted before the bracket goes in, then the bracket and the rest are fed too, since a later
    // piece may hold another "]" that makes them part of the name. "[a]b" followed by "] c" first
    // gives length 1 for "a", then 3 for "a]b".
    nameLength_ = name_.TrimmedLength();
    bracketSeen_ = true;
    name_.Feed(text + close - 1, size - close + 1);
}

void IniParser::FeedKey(const char* text, std::size_t size) {
    if (!equalsSeen_) {
        // The first "=" of the line splits it; any further one belongs to the value.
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

// Judges the finished line, reports it to the handler and resets the line's state. The fields are
// cleared only after the handler's call, so a handler that keeps the text has to copy it.
void IniParser::EndLine() {
    if (line_ == Line::Header && bracketSeen_) {
        if (nameLength_ == 0) {
            // An empty name closes the section before it, and the keys that follow are ignored
            // until the next named header.
            inSection_ = false;
        } else if (sectionsUsed_ + nameLength_ + 1 > IniListLimit) {
            inSection_ = false;
            // Each section costs its name's length plus one. The first that does not fit ends the
            // parsing for good, even if a shorter name comes later.
            full_ = true;
        } else {
            sectionsUsed_ += nameLength_ + 1;
            inSection_ = true;
            keysOpen_ = true;
            keysUsed_ = 1;
            handler_.Section(name_.Prefix(nameLength_));
        }
    } else if ((line_ == Line::Key || keyToo_) && equalsSeen_ && key_.TrimmedLength() != 0) {
        const std::size_t length = key_.TrimmedLength();
        if (keysUsed_ + length + 1 > IniListLimit) {
            // The first key that does not fit shuts out the rest of this section's keys, shorter
            // ones included; the next accepted header opens the list again.
            keysOpen_ = false;
        } else {
            keysUsed_ += length + 1;
            std::size_t start = 0, valueLength = value_.TrimmedLength();
            const std::string_view value = value_.Prefix(valueLength);
            // One pair of matching quotes is removed, and blanks inside it stay: `" a "` has
            // length 5 and gives the three characters inside. The last character is asked of the
            // field, as it may lie beyond the kept text. A lone quote is too short to be a pair.
            if (valueLength >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value_.LastNonBlank() == value[0]) {
                start = 1;
                valueLength -= 2;
            }
            handler_.Key(key_.Prefix(length),
                         value.substr(start, std::min(valueLength, IniValueLimit)));
        }
    }
    // Nothing but blanks came, so no field holds anything to clear.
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

// On false the handler may already have received sections from the part that was read, and the
// caller has to discard them.
bool ReadIniFile(const std::filesystem::path& file, IniParser& parser) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // Read on to the end even once the parser takes nothing more, so that a
    // file that fails part-way always counts as unreadable.
    const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
    // The last, shorter chunk makes the read fail but still has a count; the read after it gives 0
    // and ends the loop.
    while (in.read(chunk.get(), static_cast<std::streamsize>(ChunkSize)) || in.gcount() > 0) {
        parser.Feed(std::string_view(chunk.get(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) return false;
    parser.Finish();
    return true;
}

// Keeps what the parser lets through, in the file's text order.
class IniFile::Store final : public IniHandler {
  public:
    explicit Store(IniFile& file) : file_(file) {}
    void Section(std::string_view name) override {
        // Keys are stored in one run per section, so the index of the first and a count are enough
        // to find them.
        file_.sections_.push_back({Append(name), file_.keys_.size(), 0});
    }
    void Key(std::string_view name, std::string_view value) override {
        const Span nameSpan = Append(name);
        file_.keys_.push_back({nameSpan, Append(value)});
        // Relies on the parser reporting a key only after a section.
        ++file_.sections_.back().KeyCount;
    }

  private:
    Span Append(std::string_view text) {
        // Positions instead of views, because `text_` may move its characters as it grows.
        const Span span{file_.text_.size(), text.size()};
        file_.text_ += text;
        return span;
    }
    IniFile& file_;
};

IniFile::IniFile(std::string_view text) {
    Store store(*this);
    IniParser parser(store);
    parser.Feed(text);
    parser.Finish();
}

IniFile IniFile::Read(const std::filesystem::path& file) {
    IniFile result;
    Store store(result);
    IniParser parser(store);
    // Drops whatever was stored before the failure, so a half-read file looks like an empty one.
    if (!ReadIniFile(file, parser)) return IniFile();
    return result;
}

// In file order, repeated names included; a name's index here is the section number that the other
// methods take.
std::vector<std::string_view> IniFile::SectionNames() const {
    std::vector<std::string_view> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_) names.push_back(View(section.Name));
    return names;
}

std::vector<std::string_view> IniFile::KeyNames(std::size_t section) const {
    std::vector<std::string_view> names;
    if (section >= sections_.size()) return names;
    const Section& s = sections_[section];
    names.reserve(s.KeyCount);
    for (std::size_t i = 0; i < s.KeyCount; ++i) names.push_back(View(keys_[s.FirstKey + i].Name));
    return names;
}

// The first key of that name counts, even with an empty value. An empty result therefore does not
// tell a missing section or key from an empty value.
std::string_view IniFile::Value(std::size_t section, std::string_view key) const {
    if (section >= sections_.size()) return {};
    const Section& s = sections_[section];
    for (std::size_t i = s.FirstKey; i < s.FirstKey + s.KeyCount; ++i) {
        if (EqualNoCase(View(keys_[i].Name), key)) return View(keys_[i].Value);
    }
    return {};
}

// Gives the section's keys in file order, without those whose value is empty. With A=1, b=2, a=3
// the result is A=1, b=2, a=1; with A= and a=3, neither appears.
std::vector<IniEntry> IniFile::Entries(std::size_t section) const {
    std::vector<IniEntry> entries;
    if (section >= sections_.size()) return entries;
    const Section& s = sections_[section];
    const std::size_t count = s.KeyCount;
    const Key* const keys = keys_.data() + s.FirstKey;

    // Every repeat of a name takes the value of its first occurrence. Sorting the
    // positions by name (stable, so the first occurrence leads its group) finds
    // them without comparing each key with every other.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return LessNoCase(View(keys[a].Name), View(keys[b].Name));
    });
    std::vector<Span> values(count);
    // The inner loop advances `i` through one group of equal names. Groups are unbroken runs
    // because the sorting and the equality test fold case alike.
    for (std::size_t i = 0; i < count;) {
        const std::size_t leader = order[i];
        do {
            values[order[i]] = keys[leader].Value;
        } while (++i < count && EqualNoCase(View(keys[order[i]].Name), View(keys[leader].Name)));
    }

    for (std::size_t i = 0; i < count; ++i) {
        if (values[i].Length != 0) entries.push_back({View(keys[i].Name), View(values[i])});
    }
    return entries;
}

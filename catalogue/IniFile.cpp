// INI text parsed in one pass into an index of sections and keys over the
// file's own text, so that every question is answered from memory.
#include "IniFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

unsigned char Fold(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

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

// A lone surrogate becomes U+FFFD; an odd last byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    const std::size_t count = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return bigEndian ? (first << 8) | second : (second << 8) | first;
    };
    std::string out;
    out.reserve(count * 3 / 2);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDFFF) {
            const std::uint32_t next = i + 1 < count ? unit(i + 1) : 0;
            if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

IniFile::IniFile(std::string bytes) {
    std::size_t pos = 0;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        pos = 3;
        text_ = std::move(bytes);
    } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        text_ = Utf16ToUtf8(std::string_view(bytes).substr(2), bytes[0] == '\xFE');
    } else {
        text_ = std::move(bytes);
    }
    const char* const data = text_.data();
    const std::size_t size = text_.size();

    // A name, key or value: cut at a NUL, then trimmed of blanks.
    const auto field = [data](std::size_t begin, std::size_t end) {
        if (const void* nul = std::memchr(data + begin, '\0', end - begin)) {
            end = static_cast<const char*>(nul) - data;
        }
        while (begin < end && IsBlank(data[begin])) ++begin;
        while (end > begin && IsBlank(data[end - 1])) --end;
        return Span{begin, end - begin};
    };
    bool inSection = false;

    while (pos < size) {
        std::size_t end = pos;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        const std::size_t lineEnd = end;
        const std::size_t next =
            end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? end + 2
                                                                                       : end + 1;

        std::size_t first = pos;
        while (first < lineEnd && IsBlank(data[first])) ++first;
        pos = next;
        if (first == lineEnd || data[first] == ';') continue;

        if (data[first] == '[') {
            const std::string_view line(data + first, lineEnd - first);
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                const Span name = field(first + 1, first + close);
                inSection = name.Length != 0;
                if (inSection) sections_.push_back({name, keys_.size(), 0});
                continue;
            }
        }

        if (!inSection) continue;
        const void* equals = std::memchr(data + first, '=', lineEnd - first);
        if (equals == nullptr) continue;
        const std::size_t equalsAt = static_cast<const char*>(equals) - data;
        const Span name = field(first, equalsAt);
        if (name.Length == 0) continue;
        Span value = field(equalsAt + 1, lineEnd);
        if (value.Length >= 2) {
            const char open = data[value.Offset];
            if ((open == '"' || open == '\'') && data[value.Offset + value.Length - 1] == open) {
                value.Offset += 1;
                value.Length -= 2;
            }
        }
        value.Length = std::min(value.Length, ValueLimit);
        keys_.push_back({name, value});
        ++sections_.back().KeyCount;
    }
}

IniFile IniFile::Read(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return IniFile();
    std::ifstream in(file, std::ios::binary);
    if (!in) return IniFile();
    std::string bytes;
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return IniFile();
    return IniFile(std::move(bytes));
}

std::vector<std::string_view> IniFile::SectionNames() const {
    std::vector<std::string_view> names;
    std::size_t used = 1;  // the terminator after the last name
    for (const Section& section : sections_) {
        used += section.Name.Length + 1;
        if (used > ListLimit) break;
        names.push_back(View(section.Name));
    }
    return names;
}

std::size_t IniFile::ListedKeyCount(const Section& section) const {
    std::size_t used = 1;
    for (std::size_t i = 0; i < section.KeyCount; ++i) {
        used += keys_[section.FirstKey + i].Name.Length + 1;
        if (used > ListLimit) return i;
    }
    return section.KeyCount;
}

std::vector<std::string_view> IniFile::KeyNames(std::size_t section) const {
    std::vector<std::string_view> names;
    if (section >= sections_.size()) return names;
    const Section& s = sections_[section];
    const std::size_t count = ListedKeyCount(s);
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(View(keys_[s.FirstKey + i].Name));
    return names;
}

std::string_view IniFile::Value(std::size_t section, std::string_view key) const {
    if (section >= sections_.size()) return {};
    const Section& s = sections_[section];
    for (std::size_t i = s.FirstKey; i < s.FirstKey + s.KeyCount; ++i) {
        if (EqualNoCase(View(keys_[i].Name), key)) return View(keys_[i].Value);
    }
    return {};
}

std::vector<IniEntry> IniFile::Entries(std::size_t section) const {
    std::vector<IniEntry> entries;
    if (section >= sections_.size()) return entries;
    const Section& s = sections_[section];
    const std::size_t count = ListedKeyCount(s);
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

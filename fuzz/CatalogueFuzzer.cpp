// SPDX-License-Identifier: MIT
// Fuzz target: the catalogue loader on arbitrary catalogue-file bytes, read
// from memory, checking what every loaded catalogue must satisfy, its match
// against a walk back over its entries, and a second pass of the reader over
// the same bytes in pieces, which must give the same.
#include <algorithm>
#include <cstdint>
#include <istream>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/CatalogueLoader.h"
#include "catalogue/IniParser.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/InputHash.h"

namespace {

// As many four-character names as the 16,384-character list of section names holds.
constexpr std::size_t MostEntries = (16384 - 1) / 5;
constexpr std::size_t LongestName = 2047;

// The input as a stream, read where it stands.
class InputBuffer final : public std::streambuf {
  public:
    explicit InputBuffer(std::string_view bytes) {
        char* const begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The file as 8-bit text: UTF-16 text (after its mark) becomes one character per
// unit, an odd last byte one more, anything outside ASCII a character that is
// neither a digit nor a blank.
std::string Narrowed(std::string_view bytes) {
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) return std::string(bytes);
    std::string text((bytes.size() - 1) / 2, '\x80');
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = little ? second << 8 | first : first << 8 | second;
        if (unit < 0x80) text[i / 2 - 1] = static_cast<char>(unit);
    }
    return text;
}

// The product ID of each place in the text with "[", blanks, four hexadecimal
// digits, blanks, then "]" or a NUL: the least that a section giving that
// product ID needs. Sorted.
std::vector<std::uint32_t> ProductHeaders(std::string_view text) {
    std::vector<std::uint32_t> headers;
    for (std::size_t open = text.find('['); open != std::string_view::npos;
         open = text.find('[', open + 1)) {
        std::size_t i = open + 1;
        while (i < text.size() && IsBlank(text[i])) ++i;
        std::uint32_t pid = 0;
        int digits = 0;
        for (; digits < 4 && i < text.size() && HexDigit(text[i]) >= 0; ++digits, ++i) {
            pid = pid * 16 + static_cast<std::uint32_t>(HexDigit(text[i]));
        }
        if (digits != 4) continue;
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i < text.size() && (text[i] == ']' || text[i] == '\0')) headers.push_back(pid);
    }
    std::sort(headers.begin(), headers.end());
    return headers;
}

// Everything the reader hands on, in order, with a mark between the fields,
// and the entries that a loader keeping the first Nom of each product section
// gives of it.
class Recorder final : public IniHandler {
  public:
    explicit Recorder(bool recordAll) : recordAll_(recordAll) {}

    std::string Got;
    std::vector<std::pair<std::uint32_t, std::string>> Entries;
    void Section(std::string_view name) override {
        pid_.reset();
        if (name.size() == 4 &&
            std::all_of(name.begin(), name.end(), [](char c) { return HexDigit(c) >= 0; })) {
            pid_ = 0;
            for (const char c : name) *pid_ = *pid_ * 16 + static_cast<std::uint32_t>(HexDigit(c));
        }
        if (!recordAll_) return;
        Got += '[';
        Got += name;
        Got += '\n';
    }
    void Key(std::string_view name, std::string_view value) override {
        // "Nom" in any case: setting bit 5 folds these three letters and no other byte.
        if (pid_ && name.size() == 3 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'o' &&
            (name[2] | 0x20) == 'm') {
            if (!value.empty()) Entries.emplace_back(*pid_, value);
            pid_.reset();
        }
        if (!recordAll_) return;
        Got += name;
        Got += '\n';
        Got += value;
        Got += '\n';
    }

  private:
    bool recordAll_;
    std::optional<std::uint32_t> pid_;
};

// The reader's pass over `bytes` fed in pieces that end at `splits` (ascending
// offsets), then the rest.
void Parse(std::string_view bytes, const std::vector<std::size_t>& splits, Recorder& recorder) {
    IniParser parser(recorder);
    std::size_t from = 0;
    for (const std::size_t split : splits) {
        parser.Feed(bytes.substr(from, split - from));
        from = split;
    }
    parser.Feed(bytes.substr(from));
    parser.Finish();
}

// One to three split points inside `bytes`, chosen by the hash.
std::vector<std::size_t> SplitPoints(std::string_view bytes, std::uint64_t hash) {
    std::vector<std::size_t> splits;
    if (bytes.size() < 2) return splits;
    const std::size_t count = 1 + hash % 3;
    for (std::size_t i = 0; i < count; ++i) {
        hash = hash * 6364136223846793005u + 1442695040888963407u;
        splits.push_back(1 + (hash >> 33) % (bytes.size() - 1));
    }
    std::sort(splits.begin(), splits.end());
    return splits;
}

// The catalogue match as a walk back from the last entry.
std::optional<std::size_t> WalkBack(const std::vector<std::uint32_t>& pids, std::uint32_t pid) {
    for (std::size_t i = pids.size(); i-- > 0;) {
        if (((pids[i] ^ pid) & 0x7FFF) == 0) return i;
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The loader appends: what the catalogue held stays as it was, in front.
    // One catalogue for all inputs, cut back to that entry each time: a fresh
    // one would zero a fresh 64 KiB index on every input, page faults and all,
    // since AddressSanitizer's quarantine hands out new memory.
    static const TKnownPIDData before{0x12345678, "held before"};
    static TProductCatalogue catalogue{before};
    catalogue.Truncate(1);
    InputBuffer buffer(bytes);
    std::istream in(&buffer);
    FUZZ_CHECK(LoadProductCatalogueStream(in, catalogue));
    FUZZ_CHECK(!catalogue.empty());
    FUZZ_CHECK(catalogue[0].PID == before.PID && catalogue[0].Name == before.Name);
    FUZZ_CHECK(catalogue.size() - 1 <= MostEntries);

    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    std::vector<std::uint32_t> pids{before.PID};
    for (std::size_t i = 1; i < catalogue.size(); ++i) {
        const TKnownPIDData entry = catalogue[i];
        pids.push_back(entry.PID);
        FUZZ_CHECK(entry.PID <= 0xFFFF);
        FUZZ_CHECK(!entry.Name.empty() && entry.Name.size() <= LongestName);
        // A value lies within one line and ends at a NUL.
        FUZZ_CHECK(entry.Name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        // 8-bit text is taken as it stands in the file.
        if (!utf16) FUZZ_CHECK(bytes.find(entry.Name) != std::string_view::npos);
    }
    // Each entry comes from a section of its own named by four hexadecimal digits.
    std::vector<std::uint32_t> loaded(pids.begin() + 1, pids.end());
    std::sort(loaded.begin(), loaded.end());
    const std::vector<std::uint32_t> headers = ProductHeaders(Narrowed(bytes));
    FUZZ_CHECK(std::includes(headers.begin(), headers.end(), loaded.begin(), loaded.end()));

    // The index answers as the walk back does, for the product keys of up to
    // 16 entries spread over the catalogue (each walk costs the whole
    // catalogue), with and without bit 15, and for a key beside each.
    const std::size_t step = catalogue.size() / 16 + 1;
    for (std::size_t i = 0; i < pids.size(); i += step) {
        for (const std::uint32_t pid : {pids[i], pids[i] ^ 0x8000u, pids[i] + 1}) {
            FUZZ_CHECK(FindCatalogueEntry(catalogue, pid) == WalkBack(pids, pid));
        }
    }

    // Lines whole in one piece and lines split over pieces take different
    // paths through the reader. The loader read the input in one piece; on one
    // input in four (each pass costs as much as the load) a pass in pieces
    // must give its entries, and on one in sixteen also hand on everything
    // else as a pass in one piece does.
    const std::uint64_t hash = InputHash(bytes);
    if (hash >> 62 != 0) return 0;
    const bool recordAll = hash >> 60 == 0;
    Recorder split(recordAll);
    Parse(bytes, SplitPoints(bytes, hash), split);
    FUZZ_CHECK(split.Entries.size() == catalogue.size() - 1);
    for (std::size_t i = 1; i < catalogue.size(); ++i) {
        FUZZ_CHECK(split.Entries[i - 1].first == catalogue[i].PID);
        FUZZ_CHECK(split.Entries[i - 1].second == catalogue[i].Name);
    }
    if (recordAll) {
        Recorder whole(true);
        Parse(bytes, {}, whole);
        FUZZ_CHECK(split.Got == whole.Got);
    }
    return 0;
}

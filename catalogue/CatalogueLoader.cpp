// SPDX-License-Identifier: MIT
// Fills the product catalogue from the product sections of the catalogue file.
#include "catalogue/CatalogueLoader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/IniParser.h"

namespace {

// The value of each hexadecimal digit, -1 for every other byte.
constexpr std::array<std::int8_t, 256> HexDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = values['a' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

// Exactly four hexadecimal digits: no sign, prefix or blank.
std::optional<std::uint32_t> ProductID(std::string_view sectionName) {
    if (sectionName.size() != 4) return std::nullopt;
    std::uint32_t pid = 0;
    for (char c : sectionName) {
        const int digit = HexDigitValues[static_cast<unsigned char>(c)];
        if (digit < 0) return std::nullopt;
        pid = pid * 16 + static_cast<std::uint32_t>(digit);
    }
    return pid;
}

// Takes the product sections' entries as the reader lets the sections and keys
// through, keeping nothing but the product ID of the section in hand.
class ProductSections final : public IniHandler {
  public:
    explicit ProductSections(TProductCatalogue& catalogue) : catalogue_(catalogue) {}

    void Section(std::string_view name) override { pid_ = ProductID(name); }
    // Of the keys named Nom the first one counts, even with an empty value.
    void Key(std::string_view name, std::string_view value) override {
        if (!pid_ || !EqualNoCase(name, "Nom")) return;
        const std::uint32_t pid = *pid_;
        pid_.reset();
        if (value.empty()) return;
        // Whatever goes wrong in one section, running out of memory included,
        // costs that section only.
        try {
            catalogue_.Add(pid, value);
        } catch (...) {
        }
    }

  private:
    TProductCatalogue& catalogue_;
    std::optional<std::uint32_t> pid_;  // until the section's first Nom
};

// Room for as many entries as a file of `bytes` can give: a product section
// takes at least 13 bytes ("[0000]", "Nom=x", two line ends), and five
// characters of the section list, whose limit caps the count. Reserving it
// spares the catalogue's growth its copies.
std::size_t MostEntries(std::uintmax_t bytes) {
    constexpr std::uintmax_t SmallestSection = 13;
    constexpr std::uintmax_t ListedSections = (IniListLimit - 1) / 5;
    return static_cast<std::size_t>(std::min(bytes / SmallestSection + 1, ListedSections));
}

// Room for their names: 8-bit names are parts of the file, so no longer than
// it in all (UTF-16 text may need more, and then grows the block).
std::size_t MostNameBytes(std::uintmax_t bytes) {
    return static_cast<std::size_t>(
        std::min<std::uintmax_t>(bytes, MostEntries(bytes) * IniValueLimit));
}

// Runs `read` over a parser that appends the product sections' entries; an
// unread text, or a failure of the reader itself, leaves the catalogue as it was.
template <typename Read>
bool LoadProductSections(TProductCatalogue& catalogue, Read read) {
    const std::size_t before = catalogue.size();
    ProductSections sections(catalogue);
    IniParser parser(sections);
    bool complete = false;
    try {
        complete = read(parser);
    } catch (...) {
        catalogue.Truncate(before);
        throw;
    }
    if (!complete) catalogue.Truncate(before);
    return complete;
}

}  // namespace

void LoadProductCatalogue(const std::filesystem::path& folder, TProductCatalogue& catalogue) {
    LoadProductCatalogueFile(folder / CatalogueFileName, catalogue);
}

bool LoadProductCatalogueFile(const std::filesystem::path& file, TProductCatalogue& catalogue) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(file, error);
    if (!error) catalogue.Reserve(MostEntries(bytes), MostNameBytes(bytes));
    return LoadProductSections(catalogue,
                               [&](IniParser& parser) { return ReadIniFile(file, parser); });
}

bool LoadProductCatalogueStream(std::istream& in, TProductCatalogue& catalogue) {
    return LoadProductSections(catalogue,
                               [&](IniParser& parser) { return ReadIniStream(in, parser); });
}

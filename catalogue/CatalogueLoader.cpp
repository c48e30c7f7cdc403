// Fills the product catalogue from the product sections of the catalogue file.
#include "CatalogueLoader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "IniFile.h"

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Exactly four hexadecimal digits: no sign, prefix or blank.
std::optional<std::uint32_t> ProductID(std::string_view sectionName) {
    if (sectionName.size() != 4) return std::nullopt;
    std::uint32_t pid = 0;
    for (char c : sectionName) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        pid = pid * 16 + static_cast<std::uint32_t>(digit);
    }
    return pid;
}

}  // namespace

void LoadProductCatalogue(const std::filesystem::path& folder, TProductCatalogue& catalogue) {
    const IniFile file = IniFile::Read(folder / CatalogueFileName);
    const std::vector<std::string_view> sectionNames = file.SectionNames();
    for (std::size_t section = 0; section < sectionNames.size(); ++section) {
        // Whatever goes wrong in one section, running out of memory included,
        // costs that section only.
        try {
            const std::optional<std::uint32_t> pid = ProductID(sectionNames[section]);
            if (!pid) continue;
            // In the section's entries every repeat of a key carries the value of
            // its first occurrence, so their Nom is the first listed Nom's value.
            // Building the entries only to find it cost most of a load.
            const std::vector<std::string_view> keys = file.KeyNames(section);
            const bool listed = std::any_of(keys.begin(), keys.end(), [](std::string_view key) {
                return EqualNoCase(key, "Nom");
            });
            if (!listed) continue;
            const std::string_view name = file.Value(section, "Nom");
            if (name.empty()) continue;
            catalogue.push_back(TKnownPIDData{*pid, std::string(name)});
        } catch (...) {
        }
    }
}

// Fills the product catalogue from the product sections of the catalogue file.
#include "catalogue/CatalogueLoader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/IniFile.h"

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

// Takes the product sections' entries as the reader lets the sections and keys
// through, keeping no more than the section in hand.
class ProductSections final : public IniHandler {
  public:
    explicit ProductSections(TProductCatalogue& catalogue) : catalogue_(catalogue) {}

    void Section(std::string_view name) override {
        Close();
        pid_ = ProductID(name);
        nomSeen_ = false;
    }
    // Of the keys named Nom the first one counts, even with an empty value.
    void Key(std::string_view name, std::string_view value) override {
        if (!pid_ || nomSeen_ || !EqualNoCase(name, "Nom")) return;
        nomSeen_ = true;
        try {
            name_.assign(value);
        } catch (...) {
            pid_.reset();
        }
    }
    // Ends the section in hand.
    void Close() {
        // Whatever goes wrong in one section, running out of memory included,
        // costs that section only.
        try {
            if (pid_ && nomSeen_ && !name_.empty()) {
                catalogue_.push_back(TKnownPIDData{*pid_, name_});
            }
        } catch (...) {
        }
        pid_.reset();
    }

  private:
    TProductCatalogue& catalogue_;
    std::optional<std::uint32_t> pid_;
    bool nomSeen_ = false;
    std::string name_;
};

}  // namespace

void LoadProductCatalogue(const std::filesystem::path& folder, TProductCatalogue& catalogue) {
    LoadProductCatalogueFile(folder / CatalogueFileName, catalogue);
}

bool LoadProductCatalogueFile(const std::filesystem::path& file, TProductCatalogue& catalogue) {
    const std::size_t before = catalogue.size();
    ProductSections sections(catalogue);
    IniParser parser(sections);
    bool read = false;
    try {
        read = ReadIniFile(file, parser);
    } catch (...) {
        // A failure of the reader itself ends the load without an entry.
        catalogue.erase(catalogue.begin() + static_cast<std::ptrdiff_t>(before), catalogue.end());
        throw;
    }
    if (!read) {
        // A file that cannot be read to its end gives no entry.
        catalogue.erase(catalogue.begin() + static_cast<std::ptrdiff_t>(before), catalogue.end());
        return false;
    }
    sections.Close();
    return true;
}

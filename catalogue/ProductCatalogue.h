// SPDX-License-Identifier: MIT
// The product catalogue: display names of known products, in file order, and
// the match of a device's product ID to its entry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TKnownPIDData {
    std::uint32_t PID = 0;
    // 8-bit text exactly as read from the catalogue file. A view into the
    // catalogue's names, valid until the catalogue next changes.
    std::string_view Name;
};

// The entries in file order, their names kept in one block of text, with an
// index from each product key (bits 0 to 14 of a product ID) to its latest
// entry, kept up to date as entries are added.
class TProductCatalogue {
  public:
    // At most this many entries: the index holds 16-bit entry numbers. A file
    // gives at most 3,276.
    static constexpr std::size_t MaxEntries = 0xFFFF;

    TProductCatalogue() = default;
    TProductCatalogue(std::initializer_list<TKnownPIDData> entries);
    TProductCatalogue(const TProductCatalogue& other);
    TProductCatalogue& operator=(const TProductCatalogue& other);
    TProductCatalogue(TProductCatalogue&&) noexcept = default;
    TProductCatalogue& operator=(TProductCatalogue&&) noexcept = default;

    // Appends an entry with a copy of `name`. Throws std::length_error beyond
    // MaxEntries or 4 GiB of names, and std::bad_alloc, leaving the catalogue
    // as it was.
    void Add(std::uint32_t pid, std::string_view name);
    // Room for `entries` more entries and `nameBytes` more bytes of names.
    void Reserve(std::size_t entries, std::size_t nameBytes);
    // Drops every entry from position `size` on.
    void Truncate(std::size_t size);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    TKnownPIDData operator[](std::size_t position) const {
        const Entry& entry = entries_[position];
        return {entry.PID, std::string_view(names_).substr(entry.NameOffset, entry.NameLength)};
    }
    // Throws std::out_of_range for a position past the end.
    TKnownPIDData at(std::size_t position) const;

    friend std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                                         std::uint32_t pid);

  private:
    struct Entry {
        std::uint32_t PID;
        std::uint32_t NameOffset;
        std::uint32_t NameLength;
    };

    std::vector<Entry> entries_;
    std::string names_;
    // Per product key, one more than the position of its latest entry; 0 for
    // none. None until the first entry.
    using Index = std::array<std::uint16_t, 0x8000>;
    std::unique_ptr<Index> latest_;
};

// Position of the latest catalogue entry whose PID agrees with `pid` in bits
// 0 to 14, or none.
std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid);

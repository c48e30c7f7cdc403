// SPDX-License-Identifier: MIT
// The catalogue's entries, names and index, and the catalogue match.
#include "catalogue/ProductCatalogue.h"

#include <limits>
#include <stdexcept>

namespace {

// Add stores a name in the shared text and points the index slot for the PID's low 15 bits at the
// new entry, so FindCatalogueEntry needs one array read and no search. A later entry overwrites
// the slot of an earlier one with the same key: 0x0001 and 0x8001 share slot 1. Truncate cuts
// entries and names together, then refills the index.
constexpr std::uint32_t CatalogueMatchMask = 0x7FFF;

}  // namespace

TProductCatalogue::TProductCatalogue(std::initializer_list<TKnownPIDData> entries) {
    std::size_t nameBytes = 0;
    for (const TKnownPIDData& entry : entries) nameBytes += entry.Name.size();
    Reserve(entries.size(), nameBytes);
    for (const TKnownPIDData& entry : entries) Add(entry.PID, entry.Name);
}

TProductCatalogue::TProductCatalogue(const TProductCatalogue& other)
    : entries_(other.entries_),
      names_(other.names_),
      latest_(other.latest_ ? std::make_unique<Index>(*other.latest_) : nullptr) {}

TProductCatalogue& TProductCatalogue::operator=(const TProductCatalogue& other) {
    // The copy is finished before the move, so a failed allocation leaves this catalogue
    // unchanged.
    if (this != &other) *this = TProductCatalogue(other);
    return *this;
}

void TProductCatalogue::Add(std::uint32_t pid, std::string_view name) {
    if (entries_.size() >= MaxEntries) {
        throw std::length_error("the product catalogue is full");
    }
    // Subtracting keeps the test from overflowing; names_.size() never exceeds the 32-bit limit
    // because of this check.
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - names_.size()) {
        throw std::length_error("the product catalogue's names are too long");
    }
    // Allocated before any entry exists, so Truncate can rely on the index whenever there are
    // entries to drop.
    if (!latest_) latest_ = std::make_unique<Index>();
    const auto offset = static_cast<std::uint32_t>(names_.size());
    entries_.push_back({pid, offset, static_cast<std::uint32_t>(name.size())});
    try {
        names_.append(name);
    } catch (...) {
        // Entry and name must stay in step.
        entries_.pop_back();
        throw;
    }
    (*latest_)[pid & CatalogueMatchMask] = static_cast<std::uint16_t>(entries_.size());
}

void TProductCatalogue::Reserve(std::size_t entries, std::size_t nameBytes) {
    entries_.reserve(entries_.size() + entries);
    names_.reserve(names_.size() + nameBytes);
}

void TProductCatalogue::Truncate(std::size_t size) {
    if (size >= entries_.size()) return;
    // Names lie in entry order, so the first dropped entry's offset is the new length; read it
    // before entries_ shrinks.
    names_.resize(entries_[size].NameOffset);
    entries_.resize(size);
    // Rare (a file that fails part-way): the index is rebuilt from the entries left.
    latest_->fill(0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        (*latest_)[entries_[i].PID & CatalogueMatchMask] = static_cast<std::uint16_t>(i + 1);
    }
}

TKnownPIDData TProductCatalogue::at(std::size_t position) const {
    if (position >= entries_.size()) throw std::out_of_range("no such catalogue entry");
    return (*this)[position];
}

std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid) {
    if (!catalogue.latest_) return std::nullopt;
    const std::uint16_t slot = (*catalogue.latest_)[pid & CatalogueMatchMask];
    if (slot == 0) return std::nullopt;
    // Slot 1 means position 0.
    return std::size_t{slot} - 1U;
}

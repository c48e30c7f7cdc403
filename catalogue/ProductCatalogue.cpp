// SPDX-License-Identifier: MIT
// The catalogue match: which entry names a device's product ID.
#include "catalogue/ProductCatalogue.h"

namespace {

constexpr std::uint32_t CatalogueMatchMask = 0x7FFF;

}  // namespace

std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid) {
    for (std::size_t i = catalogue.size(); i-- > 0;) {
        if (((catalogue[i].PID ^ pid) & CatalogueMatchMask) == 0) return i;
    }
    return std::nullopt;
}

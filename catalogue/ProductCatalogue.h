// SPDX-License-Identifier: MIT
// The product catalogue: display names of known products, in file order, and
// the match of a device's product ID to its entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TKnownPIDData {
    std::uint32_t PID = 0;
    std::string Name;  // 8-bit text exactly as read from the catalogue file
};

using TProductCatalogue = std::vector<TKnownPIDData>;

// Position of the latest catalogue entry whose PID agrees with `pid` in bits
// 0 to 14, or none.
std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid);

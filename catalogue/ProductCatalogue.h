// The product catalogue: display names of known products, in file order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TKnownPIDData {
    std::uint32_t PID = 0;
    std::string Name;  // 8-bit text exactly as read from the catalogue file
};

using TProductCatalogue = std::vector<TKnownPIDData>;

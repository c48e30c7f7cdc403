// SPDX-License-Identifier: MIT
// The catalogue match: which entry names a device's product ID.
#include "catalogue/ProductCatalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(FindCatalogueEntry, ComparesBitsZeroToFourteenFromTheLastEntry) {
    const TProductCatalogue catalogue = {
        {0x8001, "first"}, {0x0001, "second"}, {0x12345, "high bits"}, {0x7FFF, "all low"}};
    struct {
        std::uint32_t PID;
        std::optional<std::size_t> Position;
    } const cases[] = {
        {0x8001, 1},
        {0x0001, 1},
        {0xFFFF0001, 1},
        {0x2345, 2},
        {0xA345, 2},
        {0x7FFF, 3},
        {0xFFFF, 3},
        {0x0002, std::nullopt},
        {0x4001, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindCatalogueEntry(catalogue, c.PID), c.Position) << std::hex << c.PID;
    }
    EXPECT_EQ(FindCatalogueEntry({}, 0), std::nullopt);
}

}  // namespace

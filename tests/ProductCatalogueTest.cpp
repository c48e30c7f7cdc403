// SPDX-License-Identifier: MIT
// The catalogue match: which entry names a device's product ID, and the
// catalogue's index agreeing with a walk back over its entries.
#include "catalogue/ProductCatalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

struct ModelEntry {
    std::uint32_t PID;
    std::string Name;
};

// The match as a walk from the last entry back to the first.
std::optional<std::size_t> WalkBack(const std::vector<ModelEntry>& entries, std::uint32_t pid) {
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (((entries[i].PID ^ pid) & 0x7FFF) == 0) return i;
    }
    return std::nullopt;
}

// Every product key, each with random bits above bit 14, and every entry's name.
void ExpectSameAsModel(const TProductCatalogue& catalogue, const std::vector<ModelEntry>& model,
                       std::mt19937& random) {
    ASSERT_EQ(catalogue.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(catalogue[i].PID, model[i].PID) << i;
        ASSERT_EQ(catalogue[i].Name, model[i].Name) << i;
    }
    for (std::uint32_t key = 0; key <= 0x7FFF; ++key) {
        const std::uint32_t pid = key | (random() & ~std::uint32_t{0x7FFF});
        // Compared plainly first: a gtest assertion for each of 32,768 keys is slow.
        if (FindCatalogueEntry(catalogue, pid) != WalkBack(model, pid)) {
            ASSERT_EQ(FindCatalogueEntry(catalogue, pid), WalkBack(model, pid)) << std::hex << pid;
        }
    }
}

TEST(ProductCatalogue, IndexGivesTheEntryOfTheWalkBackOnRandomCatalogues) {
    std::mt19937 random(22);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Few keys in some rounds, so that entries repeat and shadow each other,
        // up to a file's most entries; all keys in others.
        const bool fewKeys = round % 2 == 0;
        const std::uint32_t keys = fewKeys ? 1 + random() % 16 : 0x8000;
        const std::size_t entries = random() % (round % 4 < 2 ? 40 : fewKeys ? 3300 : 600);
        TProductCatalogue catalogue;
        std::vector<ModelEntry> model;
        for (std::size_t i = 0; i < entries; ++i) {
            const std::uint32_t pid = (random() % keys) | (random() & 0xFFFF8000);
            const std::string name(random() % 24, static_cast<char>('a' + i % 26));
            catalogue.Add(pid, name);
            model.push_back({pid, name});
        }
        ExpectSameAsModel(catalogue, model, random);
        // A copy has names of its own.
        const TProductCatalogue copy = catalogue;
        catalogue = TProductCatalogue{};
        ExpectSameAsModel(copy, model, random);

        // A load that fails part-way drops the entries it added again.
        TProductCatalogue truncated = copy;
        const std::size_t kept = entries == 0 ? 0 : random() % (entries + 1);
        truncated.Truncate(kept);
        model.resize(kept);
        ExpectSameAsModel(truncated, model, random);
        truncated.Add(0x8001, "after");
        model.push_back({0x8001, "after"});
        ExpectSameAsModel(truncated, model, random);
    }
}

}  // namespace

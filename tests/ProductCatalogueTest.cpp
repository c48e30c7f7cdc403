// SPDX-License-Identifier: MIT
// The catalogue match: which entry names a device's product ID, the
// catalogue's index agreeing with a walk back over its entries, and the
// catalogue's limits: its most entries and running out of memory.
#include "catalogue/ProductCatalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/CatalogueLoader.h"
#include "tests/CatalogueCases.h"
#include "tests/FailingAllocation.h"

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

TEST(ProductCatalogue, RefusesTheEntryPastItsMostSayingThatItIsFull) {
    TProductCatalogue catalogue;
    for (std::uint32_t pid = 0; pid < TProductCatalogue::MaxEntries; ++pid) catalogue.Add(pid, "n");
    // The last entry's number is the top of the index's 16-bit range.
    EXPECT_EQ(FindCatalogueEntry(catalogue, 0xFFFE), std::size_t{0xFFFE});
    try {
        catalogue.Add(0x0001, "one too many");
        ADD_FAILURE() << "entry 65,536 was taken";
    } catch (const std::length_error& error) {
        EXPECT_STREQ(error.what(), "the product catalogue is full");
    }
    EXPECT_EQ(catalogue.size(), TProductCatalogue::MaxEntries);
    EXPECT_EQ(FindCatalogueEntry(catalogue, 0x0001), std::size_t{0x8001});
}

// Every allocation that Add makes fails in turn, on catalogues of every size
// up to where the entries and the names have both had to grow.
TEST(ProductCatalogue, AddThatRunsOutOfMemoryLeavesTheCatalogueAsItWas) {
    std::mt19937 random(28);
    for (std::size_t size = 0; size <= 9; ++size) {
        TProductCatalogue catalogue;
        std::vector<ModelEntry> model;
        for (std::size_t i = 0; i < size; ++i) {
            const auto pid = static_cast<std::uint32_t>(i * 0x8001);
            const std::string name(1 + i * 5, static_cast<char>('a' + i));
            catalogue.Add(pid, name);
            model.push_back({pid, name});
        }
        const std::string name(40, 'z');
        for (std::size_t allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message() << size << " entries, allocation " << allowed);
            bool threw = false;
            {
                const FailingAllocation failing(allowed);
                try {
                    catalogue.Add(0x0001, name);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                EXPECT_EQ(threw, failing.Failed());
            }
            if (!threw) break;
            ExpectSameAsModel(catalogue, model, random);
        }
        model.push_back({0x0001, name});
        ExpectSameAsModel(catalogue, model, random);
    }
}

// Wherever memory runs out during a load, the catalogue gets no entry that
// the file does not give: either the load fails and leaves the catalogue as it
// was, or at most the section in hand is missing.
TEST(LoadProductCatalogueStream, RunningOutOfMemoryAddsNoPhantomEntry) {
    // Names long enough that each one makes the block of names grow.
    const std::string text =
        "[0001]\nNom=The first product's name\n[0002]\nNom=The second "
        "product's longer name\n[0003]\nNom=The third product's even "
        "longer name\n";
    const std::vector<std::string> held = {"9 Held"};
    const std::vector<std::string> whole = {"9 Held", "1 The first product's name",
                                            "2 The second product's longer name",
                                            "3 The third product's even longer name"};
    for (std::size_t allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        TProductCatalogue catalogue = {{9, "Held"}};
        std::istringstream in(text);
        bool threw = false;
        bool failed = false;
        {
            const FailingAllocation failing(allowed);
            try {
                LoadProductCatalogueStream(in, catalogue);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_EQ(Texts(catalogue), whole);
            break;
        }
        const std::vector<std::string> got = Texts(catalogue);
        if (threw) {
            EXPECT_EQ(got, held);
            continue;
        }
        // All but one section's entry, in order.
        ASSERT_EQ(got.size(), whole.size() - 1);
        std::size_t missing = 0;
        while (missing < got.size() && got[missing] == whole[missing]) ++missing;
        EXPECT_TRUE(std::equal(got.begin() + missing, got.end(), whole.begin() + missing + 1))
            << testing::PrintToString(got);
    }
}

}  // namespace

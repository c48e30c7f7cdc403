// SPDX-License-Identifier: MIT
// The counting table behind --verbose and --timeout.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "cli/CountedCalls.h"
#include "tests/FakeOSTREL.h"

namespace {

TCallRecord* watched = nullptr;
const char* seenPending = nullptr;

// A GetDevices that notes which call the record names while it runs.
std::uint32_t OSTREL_CALL PeekingGetDevices() {
    seenPending = watched->Pending;
    return 0;
}

TEST(CountedCalls, CountsEachCallAndNamesItWhileItRuns) {
    TCallRecord record;
    watched = &record;
    TOSTRELFunctions bound = fake_ostrel::Library();
    bound.GetDevices = PeekingGetDevices;
    fake_ostrel::Reset();
    const CountedCalls counted(bound, record);
    const TOSTRELFunctions& table = counted.Table();
    table.GetDevices();
    EXPECT_STREQ(seenPending, "GetDevices");
    std::uint32_t pid = 0;
    table.QueryDeviceInfo(3, &pid, nullptr, nullptr, 0, 0);
    table.ClearDevices();
    EXPECT_EQ(record.Calls, 3u);
    EXPECT_EQ(record.Pending, nullptr);
    // The calls reached the bound table with their arguments.
    EXPECT_EQ(fake_ostrel::Current().Calls,
              (std::vector<std::string>{"QueryDeviceInfo 3 -", "ClearDevices"}));
}

// The forwarding functions have one table to reach: a second one while the
// first exists would take the first one's calls.
TEST(CountedCalls, RefusesASecondTableWhileTheFirstExists) {
    fake_ostrel::Reset();
    TCallRecord first;
    TCallRecord second;
    std::optional<CountedCalls> counted(std::in_place, fake_ostrel::Library(), first);
    EXPECT_THROW(CountedCalls(fake_ostrel::Library(), second), std::logic_error);
    counted->Table().GetDevices();
    EXPECT_EQ(first.Calls, 1u);
    EXPECT_EQ(second.Calls, 0u);

    counted.reset();
    const CountedCalls again(fake_ostrel::Library(), second);
    again.Table().GetDevices();
    EXPECT_EQ(first.Calls, 1u);
    EXPECT_EQ(second.Calls, 1u);
}

}  // namespace

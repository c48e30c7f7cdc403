// SPDX-License-Identifier: MIT
// The stand-in library's devices file parser.
#include "simulator/DevicesFile.h"

#include <gtest/gtest.h>

namespace {

// Feeds short texts to ParseDevicesFile and checks the two halves of its result: Slots, indexed by
// slot number and empty where no device was given, and Problems, the messages in line order. Each
// message starts with the name passed as the second argument and a line number counted from 1.
// Messages are compared whole, so a change of wording in the parser must be made here too.
TEST(ParseDevicesFile, ReadsSlotsProductIDsSerialNumbersAndFlags) {
    const auto devices = ParseDevicesFile(
        "# comment\n\n 0 8002 1F2A3B4C5D  # trailing comment\r\n"
        "31\tFFFFFFFF\tFFFFFFFFFFFFFFFF\n5 1 fail nopid\n",
        "d.txt");
    EXPECT_TRUE(devices.Problems.empty());
    ASSERT_TRUE(devices.Slots[0]);
    EXPECT_EQ(devices.Slots[0]->PID, 0x8002u);
    EXPECT_EQ(devices.Slots[0]->SerialNumber, 0x1F2A3B4C5Du);
    EXPECT_FALSE(devices.Slots[0]->NoPID);
    ASSERT_TRUE(devices.Slots[31]);
    EXPECT_EQ(devices.Slots[31]->PID, 0xFFFFFFFFu);
    EXPECT_EQ(devices.Slots[31]->SerialNumber, 0xFFFFFFFFFFFFFFFFu);
    ASSERT_TRUE(devices.Slots[5]);
    // A serial number of 'fail' still fills the slot but leaves the number unset, unlike slot 1,
    // which no line mentions and which stays empty.
    EXPECT_EQ(devices.Slots[5]->SerialNumber, std::nullopt);
    EXPECT_TRUE(devices.Slots[5]->NoPID);
    EXPECT_FALSE(devices.Slots[1]);
}

TEST(ParseDevicesFile, ReportsAndSkipsEveryBadLine) {
    struct {
        const char* Line;
        const char* Problem;
    } const cases[] = {
        {"32 1 1", "d.txt:1: slot '32' is not a number from 0 to 31; line skipped"},
        {"-1 1 1", "d.txt:1: slot '-1' is not a number from 0 to 31; line skipped"},
        {"1 0x12 1", "d.txt:1: product ID '0x12' is not 1 to 8 hexadecimal digits; line skipped"},
        {"1 123456789 1",
         "d.txt:1: product ID '123456789' is not 1 to 8 hexadecimal digits; line skipped"},
        {"1 1 12345678901234567",
         "d.txt:1: serial number '12345678901234567' is neither 1 to 16 hexadecimal digits nor "
         "'fail'; line skipped"},
        {"1 1", "d.txt:1: expected SLOT PID SERIAL [FLAGS], found 2 fields; line skipped"},
        {"1 1 1 nopid extra",
         "d.txt:1: expected SLOT PID SERIAL [FLAGS], found 5 fields; line skipped"},
        {"1 1 1 nopid,slow", "d.txt:1: unknown flag 'slow'; line skipped"},
    };
    for (const auto& c : cases) {
        const auto devices = ParseDevicesFile(c.Line, "d.txt");
        // Comparing the whole list also demands exactly one message for each bad line.
        EXPECT_EQ(devices.Problems, std::vector<std::string>{c.Problem}) << c.Line;
        // Most cases name slot 1, so a line that was reported but still stored would show up here.
        EXPECT_FALSE(devices.Slots[1]) << c.Line;
    }
}

TEST(ParseDevicesFile, SlotGivenTwiceKeepsItsLastLine) {
    const auto devices = ParseDevicesFile("7 1 1\n7 2 2\n", "d.txt");
    EXPECT_EQ(devices.Problems,
              std::vector<std::string>{"d.txt:2: slot 7 was already given on line 1; this line "
                                       "replaces it"});
    ASSERT_TRUE(devices.Slots[7]);
    EXPECT_EQ(devices.Slots[7]->PID, 2u);
}

TEST(ParseDevicesFile, BuiltInDevicesParseCleanly) {
    const auto devices = ParseDevicesFile(BuiltInDevices(), "built-in");
    EXPECT_TRUE(devices.Problems.empty());
    int present = 0;
    // A filled slot adds 1 and an empty one 0.
    for (const auto& slot : devices.Slots) present += slot.has_value();
    EXPECT_EQ(present, 8);
}

}  // namespace

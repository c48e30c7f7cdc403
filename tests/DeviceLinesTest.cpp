// SPDX-License-Identifier: MIT
// Device line texts and the serial number text.
#include "devices/DeviceLines.h"

#include <gtest/gtest.h>

#include "tests/FakeOSTREL.h"
#include "tests/Fixtures.h"

namespace {

// Checks the text of a device's line and whether making it reads the serial number. Each case
// resets the recording fake, gives a slot a serial number or none, formats a line with a PID
// passed in directly, and compares both the text and the calls that the fake recorded. A catalogue
// name leads to one serial number read; blank and unknown devices must cause no call.
struct LineCase {
    std::uint32_t DeviceIndex;
    std::uint32_t PID;
    std::optional<std::uint64_t> SerialNumber;
    const char* Line;
    bool SerialRead;
};

TEST(FormatDeviceLine, GivesTheLinesOfNamedBlankAndUnknownDevices) {
    // PIDs show at least four digits: 0x1A becomes 001A, while 0x1ABCD keeps its five. 0x18613 is
    // not the blank device, although its low 16 bits are 8613. Serial number 0 is a valid value
    // and differs from a failed read, which shows as <error>.
    const LineCase cases[] = {
        {0, 0x8002, 0x0000001F2A3B4C5D, "Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)", true},
        {5, 0x8002, std::nullopt, "Relay Card (Device #5/SN: <error>)", true},
        {17, 0x8001, 0xFEDCBA9876543210, "Sample Meter B (Device #17/SN: FEDC BA98 7654 3210)",
         true},
        {3, 0x8613, 1, "Blank Device (Device #3)", false},
        {31, 0x04D2, 1, "Unknown PID [04D2] (Device #31)", false},
        {2, 0x1ABCD, 1, "Unknown PID [1ABCD] (Device #2)", false},
        {9, 0x0613, 1, "Unknown PID [0613] (Device #9)", false},
        {4, 0x0000, 1, "Unknown PID [0000] (Device #4)", false},
        {1, 0x0001, 0, "Sample Meter B (Device #1/SN: 0000 0000 0000 0000)", true},
        {6, 0x1A, 1, "Unknown PID [001A] (Device #6)", false},
        {7, 0xFFFFFFFF, 1, "Unknown PID [FFFFFFFF] (Device #7)", false},
        {8, 0x18613, 1, "Unknown PID [18613] (Device #8)", false},
    };
    for (const LineCase& c : cases) {
        auto& fake = fake_ostrel::Reset();
        fake.Slots[c.DeviceIndex].SerialNumber = c.SerialNumber;
        const TDeviceLine line =
            FormatDeviceLine(fake_ostrel::Library(), c.PID, c.DeviceIndex, DemoSetCatalogue);
        EXPECT_EQ(line.Text, c.Line);
        // The fake logs status 0 for a serial number that is set and 1 for an empty one.
        const std::vector<std::string> serialRead = {"GetDeviceSerialNumber " +
                                                     std::to_string(c.DeviceIndex) + " -> " +
                                                     (c.SerialNumber ? "0" : "1")};
        EXPECT_EQ(fake.Calls, c.SerialRead ? serialRead : std::vector<std::string>{}) << c.Line;
    }
}

TEST(FormatDeviceLine, EmptyCatalogueNeverReadsTheSerialNumber) {
    auto& fake = fake_ostrel::Reset();
    EXPECT_EQ(FormatDeviceLine(fake_ostrel::Library(), 0x8613, 0, {}).Text,
              "Blank Device (Device #0)");
    // PID 8002 has a name in the demo catalogue, so the unknown text here comes from the empty
    // catalogue.
    EXPECT_EQ(FormatDeviceLine(fake_ostrel::Library(), 0x8002, 31, {}).Text,
              "Unknown PID [8002] (Device #31)");
    EXPECT_TRUE(fake.Calls.empty());
}

TEST(FormatDeviceLine, BlankDevicePIDNamedByAFifteenBitMatchIsNotBlank) {
    // 0x8613 without bit 15 is 0x0613, so either entry names the device, and a name takes
    // precedence over the blank text.
    for (std::uint32_t entryPID : {0x0613u, 0x8613u}) {
        auto& fake = fake_ostrel::Reset();
        fake.Slots[3].SerialNumber = 0x8000000000000000;
        EXPECT_EQ(
            FormatDeviceLine(fake_ostrel::Library(), 0x8613, 3, {{entryPID, "Blank Probe"}}).Text,
            "Blank Probe (Device #3/SN: 8000 0000 0000 0000)");
    }
}

TEST(FormatSerialNumber, IsAlwaysNineteenCharactersInFourGroups) {
    // Sixteen digits and three blanks make the nineteen characters; small values are padded with
    // zeros, as 0xABCDEF shows.
    EXPECT_EQ(FormatSerialNumber(0), "0000 0000 0000 0000");
    EXPECT_EQ(FormatSerialNumber(0x0000001F2A3B4C5D), "0000 001F 2A3B 4C5D");
    EXPECT_EQ(FormatSerialNumber(0xFEDCBA9876543210), "FEDC BA98 7654 3210");
    EXPECT_EQ(FormatSerialNumber(0xFFFFFFFFFFFFFFFF), "FFFF FFFF FFFF FFFF");
    EXPECT_EQ(FormatSerialNumber(0xABCDEF), "0000 0000 00AB CDEF");
}

}  // namespace

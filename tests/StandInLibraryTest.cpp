// SPDX-License-Identifier: MIT
// The real binding on the real stand-in library: the demo set, a changed
// devices file, and the call log.
#include <gtest/gtest.h>

#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "tests/Fixtures.h"
#include "tests/RecordingRows.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"

namespace {

// Scans the devices of the library in BinFolder and checks both results: the lines that reach the
// recording rows and the calls the library writes to its log. The environment carries the set-up,
// with OSTREL_SIM_LOG naming the log and OSTREL_SIM_DEVICES the devices file. SetUp sets the log
// and leaves the demo set in force; a test that calls UseDevices replaces that set.
class StandInLibraryTest : public ::testing::Test {
  protected:
    TempFolder temp;
    // Built from temp, so it must stay declared after it.
    std::filesystem::path log = temp.Path() / "calls.log";
    TDeviceTable table;
    RecordingRows rows;

    void SetUp() override {
        // The environment outlives a fixture, so a devices file set by an earlier test would
        // otherwise replace the demo set.
        UnsetEnvironment("OSTREL_SIM_DEVICES");
        SetEnvironment("OSTREL_SIM_LOG", log.string());
    }
    void UseDevices(const std::string& content) {
        SetEnvironment("OSTREL_SIM_DEVICES", temp.Write("devices.txt", content).string());
    }
};

TEST_F(StandInLibraryTest, DemoSetGivesItsLinesWithTheExactCallLog) {
    OSTRELLibrary library(BinFolder);
    DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
    scanner.ScanDevices();
    EXPECT_EQ(rows.Rows, DemoSetLines);
    EXPECT_EQ(ReadLines(log), DemoSetScanCalls);
}

TEST_F(StandInLibraryTest, RedetectionRereadsTheDevicesFile) {
    UseDevices("1 8002 ABC\n");
    OSTRELLibrary library(BinFolder);
    DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
    scanner.ScanDevices();
    EXPECT_EQ(rows.Rows,
              std::vector<std::string>{"Relay Card (Device #1/SN: 0000 0000 0000 0ABC)"});

    UseDevices("# unplugged 1, plugged 30\n30 beef fail nopid\n");
    // The log then holds the redetection alone, which the exact comparison below needs.
    std::filesystem::remove(log);
    scanner.RedetectDevices();
    std::vector<std::string> expected = {"ClearDevices"};
    // All 32 slots are queried in order before the library is asked which devices it has.
    for (int i = 0; i < 32; ++i)
        expected.push_back("QueryDeviceInfo " + std::to_string(i) + " 260");
    // The mask is logged in hexadecimal: device 30 is bit 30, and 1 << 30 is 40000000. Only that
    // slot is queried again.
    expected.insert(expected.end(), {"GetDevices -> 40000000", "QueryDeviceInfo 30 -"});
    EXPECT_EQ(ReadLines(log), expected);
    // nopid: the library wrote no product ID, so the device shows as 0000.
    EXPECT_EQ(rows.Rows, std::vector<std::string>{"Unknown PID [0000] (Device #30)"});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].DeviceIndex, 30);
}

TEST_F(StandInLibraryTest, GenericVendorReadIsLoggedWithItsArguments) {
    OSTRELLibrary library(BinFolder);
    std::uint32_t length = 1;
    std::uint8_t byte = 0;
    EXPECT_EQ(library.Functions().GenericVendorRead(17, 0xA2, 7, 0, &length, &byte), 0u);
    // 0xA2 is logged in hexadecimal, the other numbers in decimal; the last 1 is the value that
    // length points to.
    EXPECT_EQ(ReadLines(log), std::vector<std::string>{"GenericVendorRead 17 A2 7 0 1"});
}

}  // namespace

// SPDX-License-Identifier: MIT
// The scan, the device table and redetection, against the recording fake.
#include "devices/DeviceScan.h"

#include <gtest/gtest.h>

#include "tests/FakeOSTREL.h"
#include "tests/RecordingRows.h"

namespace {

// Runs the scanner against a recording fake and a recording list of rows, then checks the library
// calls, the device table and the rows. A test sets the mask and slots of the fake first, because
// the scan asks the mask which slots to query. Redetection is checked as clearing, querying all
// indices and scanning again, with the old rows and entries replaced.
class DeviceScanTest : public ::testing::Test {
  protected:
    // Members are initialized in the order of declaration: the fake is reset before the library is
    // made from it, and the scanner comes last because it takes the four members above it.
    fake_ostrel::State& fake = fake_ostrel::Reset();
    OSTRELLibrary library{fake_ostrel::Library()};
    TProductCatalogue catalogue;
    TDeviceTable table;
    RecordingRows rows;
    DeviceScanner scanner{library, catalogue, table, rows};

    std::vector<std::int32_t> Indices() const {
        std::vector<std::int32_t> indices;
        for (const TDeviceEntry& entry : table) indices.push_back(entry.DeviceIndex);
        return indices;
    }
};

TEST_F(DeviceScanTest, EmptyMaskMakesNoQueryAndSelectsNothing) {
    scanner.ScanDevices();
    EXPECT_EQ(fake.Calls, std::vector<std::string>{"GetDevices -> 00000000"});
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(rows.Rows.empty());
    // With no row to select, the selection stays at -1.
    EXPECT_EQ(rows.Selected, -1);
}

TEST_F(DeviceScanTest, OnlySlotThirtyOne) {
    // Bit 31 is the highest bit of the mask, so a scan that stopped early or treated the mask as
    // signed could miss it.
    fake.Mask = 0x80000000;
    fake.Slots[31].PID = 0x04D2;
    scanner.ScanDevices();
    EXPECT_EQ(Indices(), std::vector<std::int32_t>{31});
    EXPECT_EQ(rows.Rows, std::vector<std::string>{"Unknown PID [04D2] (Device #31)"});
    // The selection counts rows, not slots: device 31 is in row 0.
    EXPECT_EQ(rows.Selected, 0);
}

TEST_F(DeviceScanTest, AllThirtyTwoSlotsInAscendingOrder) {
    fake.Mask = 0xFFFFFFFF;
    scanner.ScanDevices();
    // Both sizes must hold before the loop indexes the table and the rows.
    ASSERT_EQ(table.size(), 32u);
    ASSERT_EQ(rows.Rows.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(table[i].DeviceIndex, i);
        EXPECT_EQ(rows.Rows[i], "Unknown PID [0000] (Device #" + std::to_string(i) + ")");
    }
    EXPECT_EQ(rows.Selected, 0);
}

TEST_F(DeviceScanTest, QueriesOnlySetBitsWithoutTextAndRecordsBeforeFormatting) {
    // 0xA is binary 1010, so slots 1 and 3 hold devices.
    fake.Mask = 0xA;
    fake.Slots[1] = {0x8002, 0x1234};
    fake.Slots[3] = {0x8613, std::nullopt};
    catalogue = {{0x8002, "Relay Card"}};
    scanner.ScanDevices();
    // Device 1 is finished, serial number included, before device 3 is queried. The "-" stands for
    // a null text length, and device 3 has no serial number call because no entry names it.
    EXPECT_EQ(fake.Calls,
              (std::vector<std::string>{"GetDevices -> 0000000A", "QueryDeviceInfo 1 -",
                                        "GetDeviceSerialNumber 1 -> 0", "QueryDeviceInfo 3 -"}));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].PID, 0x8002u);
    EXPECT_EQ(table[0].DeviceIndex, 1);
    EXPECT_EQ(table[1].PID, 0x8613u);
    EXPECT_EQ(table[1].DeviceIndex, 3);
    EXPECT_EQ(rows.Rows, (std::vector<std::string>{"Relay Card (Device #1/SN: 0000 0000 0000 1234)",
                                                   "Blank Device (Device #3)"}));
    // Every added row selects row 0 again.
    EXPECT_EQ(rows.Events, (std::vector<std::string>{"append", "select 0", "append", "select 0"}));
}

TEST_F(DeviceScanTest, RedetectionCallOrder) {
    fake.Mask = 0x11;
    scanner.ScanDevices();
    // Drops the records of the first scan, so that the lists below hold the redetection alone.
    fake.Calls.clear();
    rows.Events.clear();

    scanner.RedetectDevices();
    std::vector<std::string> expected = {"ClearDevices"};
    // All 32 indices are queried with a text buffer, although the mask 0x11 has just slots 0 and
    // 4. The scan that follows goes by the mask again and asks for no text.
    for (int i = 0; i < 32; ++i)
        expected.push_back("QueryDeviceInfo " + std::to_string(i) + " 260 text");
    expected.insert(expected.end(),
                    {"GetDevices -> 00000011", "QueryDeviceInfo 0 -", "QueryDeviceInfo 4 -"});
    EXPECT_EQ(fake.Calls, expected);
    EXPECT_EQ(rows.Events,
              (std::vector<std::string>{"remove all", "append", "select 0", "append", "select 0"}));
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 4}));
}

TEST_F(DeviceScanTest, RedetectionReplacesRowsAndReselectsRowZero) {
    fake.Mask = 0x25;
    scanner.ScanDevices();
    // Moves the selection away from row 0, as otherwise the check after redetection would pass
    // even if nothing selected that row again.
    rows.SelectRow(2);

    scanner.RedetectDevices();
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 2, 5}));
    EXPECT_EQ(rows.Rows.size(), 3u);
    EXPECT_EQ(rows.Selected, 0);

    // 0x25 has bits 0, 2 and 5; 0x21 lacks bit 2, so device 5 moves up from row 2 to row 1.
    fake.Mask = 0x21;  // the device at index 2 was removed
    scanner.RedetectDevices();
    EXPECT_EQ(Indices(), (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(rows.Rows, (std::vector<std::string>{"Unknown PID [0000] (Device #0)",
                                                   "Unknown PID [0000] (Device #5)"}));

    // An empty mask must still remove the old rows and entries, although no new ones take their
    // place.
    fake.Mask = 0;
    scanner.RedetectDevices();
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(rows.Rows.empty());
    EXPECT_EQ(rows.Selected, -1);
}

}  // namespace

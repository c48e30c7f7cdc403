// The real binding on the real stand-in library: the demo set, devices files
// with faults, the call log, and the binding's failures.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cctype>
#endif

#include "DeviceScan.h"
#include "Fixtures.h"
#include "OSTRELLibrary.h"
#include "RecordingRows.h"
#include "TempFolder.h"
#include "TestEnvironment.h"

namespace {

// The loader's reasons for a missing file and a missing function.
#ifdef _WIN32
std::string SystemText(DWORD error) {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) {
        reason.pop_back();
    }
    return reason;
}
const std::string NoSuchFile = SystemText(ERROR_MOD_NOT_FOUND);
const std::string NoSuchFunction = SystemText(ERROR_PROC_NOT_FOUND);
#else
const std::string NoSuchFile = "cannot open shared object file: No such file or directory";
const std::string NoSuchFunction = "undefined symbol: GenericVendorRead";
#endif

class StandInLibraryTest : public ::testing::Test {
  protected:
    TempFolder temp;
    std::filesystem::path log = temp.Path() / "calls.log";
    TDeviceTable table;
    RecordingRows rows;

    void SetUp() override {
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
    std::filesystem::remove(log);
    scanner.RedetectDevices();
    std::vector<std::string> expected = {"ClearDevices"};
    for (int i = 0; i < 32; ++i)
        expected.push_back("QueryDeviceInfo " + std::to_string(i) + " 260");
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
    EXPECT_EQ(ReadLines(log), std::vector<std::string>{"GenericVendorRead 17 A2 7 0 1"});
}

TEST_F(StandInLibraryTest, MissingLibraryNamesTheFileAndIsRetriedAtTheNextUse) {
    OSTRELLibrary library(temp.Path());
    try {
        library.Functions();
        FAIL() << "bound a library that is not there";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot load the device library " + LibraryFile +
                                                 ": " + LibraryFile + ": " + NoSuchFile);
    }
    std::filesystem::copy_file(BinFolder / LibraryFile, temp.Path() / LibraryFile);
    EXPECT_EQ(library.Functions().GetDevices(), 0x8002023Du);
}

TEST_F(StandInLibraryTest, FileThatIsNoSharedLibraryIsRefusedWithTheLoadersReason) {
    temp.Write(LibraryFile, "not a library\n");
    OSTRELLibrary library(temp.Path());
    try {
        library.Functions();
        FAIL() << "bound a text file";
    } catch (const std::runtime_error& error) {
        // The reason names the file, first on Linux, within the text on Windows.
        const std::string message = error.what();
        const std::string expected = "Cannot load the device library " + LibraryFile + ": ";
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        EXPECT_NE(message.find((temp.Path() / LibraryFile).string()), std::string::npos) << message;
    }
}

TEST_F(StandInLibraryTest, LibraryLackingAFunctionIsNotBoundAtAll) {
    OSTRELLibrary library(IncompleteFolder);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            library.Functions();
            FAIL() << "bound a library without GenericVendorRead";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The device library " + LibraryFile + " has no function GenericVendorRead: " +
                          std::filesystem::absolute(IncompleteFolder / LibraryFile).string() +
                          ": " + NoSuchFunction);
        }
    }
}

}  // namespace

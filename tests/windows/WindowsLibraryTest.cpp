// SPDX-License-Identifier: MIT
// The binding on Windows: decorated stdcall exports, folders outside the ANSI
// code page, and a device library in the current directory, which is never used.
#include <gtest/gtest.h>
#include <windows.h>

#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "tests/Fixtures.h"
#include "tests/RecordingRows.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"

namespace {

// Greek and Cyrillic: no single ANSI code page holds both.
const std::filesystem::path WideName =
    std::filesystem::path(L"Ger\u00e4t \u03a9\u03bc \u042e\u043d");

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Every test gets its own fixture, and so its own folder and log path, and passes the folder to
// search to the library's constructor.
class WindowsLibraryTest : public ::testing::Test {
  protected:
    // Must stay declared before log, whose initialiser calls temp.Path(); members are built in
    // declaration order.
    TempFolder temp;
    std::filesystem::path log = temp.Path() / "calls.log";

    // Environment variables belong to the whole process, so they are set anew before each test.
    void SetUp() override {
        UnsetEnvironment("OSTREL_SIM_DEVICES");
        SetEnvironment("OSTREL_SIM_LOG", log.string());
    }

    struct Scan {
        std::vector<std::string> Rows;
        std::string Log;
    };
    // Deletes the log first, so that a second scan in the same test is not compared with lines
    // left by the first.
    Scan ScanWith(OSTRELLibrary& library) {
        std::filesystem::remove(log);
        TDeviceTable table;
        RecordingRows rows;
        DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
        scanner.ScanDevices();
        return {rows.Rows, TempFolder::Read(log)};
    }
    // Only a std::runtime_error from Functions() becomes text; "bound" means nothing was thrown,
    // and fails the callers' prefix checks.
    std::string LoadError(const std::filesystem::path& folder) {
        OSTRELLibrary library(folder);
        try {
            library.Functions();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "bound";
    }
};

#ifndef _WIN64
// Only 32-bit Windows decorates stdcall names, hence the guard around this test.
TEST_F(WindowsLibraryTest, LibraryWithOnlyDecoratedStdcallNamesBindsAndCallsAlike) {
    OSTRELLibrary plain(BinFolder);
    OSTRELLibrary decorated{std::filesystem::path(TARNWICK_TEST_DECORATED_DIR)};
    const Scan expected = ScanWith(plain);
    // Stops the test here on a wrong count, since two empty scans would also compare equal.
    ASSERT_EQ(expected.Rows.size(), 8u);
    const Scan scan = ScanWith(decorated);
    EXPECT_EQ(scan.Rows, expected.Rows);
    EXPECT_EQ(scan.Log, expected.Log);

    // Six stdcall arguments: a wrong convention would unbalance the stack here.
    std::filesystem::remove(log);
    std::uint32_t length = 1;
    std::uint8_t byte = 0;
    EXPECT_EQ(decorated.Functions().GenericVendorRead(17, 0xA2, 7, 0, &length, &byte), 0u);
    EXPECT_EQ(byte, 1u);
    EXPECT_EQ(TempFolder::Read(log), "GenericVendorRead 17 A2 7 0 1\n");
}
#endif

TEST_F(WindowsLibraryTest, LibraryInTheCurrentDirectoryIsNeverLoaded) {
    std::filesystem::copy_file(BinFolder / LibraryFile, temp.Path() / LibraryFile);
    std::filesystem::create_directory(temp.Path() / "empty");
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current directory is process-wide, and Windows will not remove a folder while it is
    // current, so it is put back before anything is checked.
    std::filesystem::current_path(temp.Path());
    const std::string error = LoadError(temp.Path() / "empty");
    std::filesystem::current_path(previous);
    // The second mention is the bare file name, with no folder before it.
    EXPECT_TRUE(StartsWith(
        error, "Cannot load the device library " + LibraryFile + ": " + LibraryFile + ": "))
        << error;
}

TEST_F(WindowsLibraryTest, FolderOutsideTheAnsiCodePageIsUsedAndNamedInUtf8) {
    const std::filesystem::path folder = temp.Path() / WideName;
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(BinFolder / LibraryFile, folder / LibraryFile);
    OSTRELLibrary library(folder);
    EXPECT_EQ(library.Functions().GetDevices(), 0x8002023Du);

    const std::filesystem::path broken = temp.Path() / (WideName.wstring() + L" 2");
    std::filesystem::create_directory(broken);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadError opens it.
    std::ofstream(broken / LibraryFile) << "not a library\n";
    // u8string() yields char8_t, so the bytes are copied into a std::string below for the search.
    const std::u8string path = (broken / LibraryFile).u8string();
    const std::string error = LoadError(broken);
    EXPECT_TRUE(StartsWith(error, "Cannot load the device library " + LibraryFile + ": ")) << error;
    EXPECT_NE(error.find(std::string(path.begin(), path.end())), std::string::npos) << error;
}

}  // namespace

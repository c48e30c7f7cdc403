// SPDX-License-Identifier: MIT
// What the tests share: where the build puts the stand-in library and the
// library that lacks a function, the device library's file name, the
// stand-in library's demo set with the catalogue that names it, and a file
// read as lines.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/ProductCatalogue.h"
#include "devices/OSTRELLibrary.h"
#include "tests/TempFolder.h"

// The program's folder in the build: the program, the stand-in library and
// the sample catalogue.
inline const std::filesystem::path BinFolder = TARNWICK_TEST_BIN_DIR;
// A library without GenericVendorRead, under the device library's file name.
inline const std::filesystem::path IncompleteFolder = TARNWICK_TEST_INCOMPLETE_DIR;
inline const std::string LibraryFile = OSTRELLibraryFileName;

// The products that name the demo devices; the sample catalogue names them
// alike, since its other entries match none of them.
inline const TProductCatalogue DemoSetCatalogue = {
    {0x8001, "Sample Meter"}, {0x0001, "Sample Meter B"}, {0x8002, "Relay Card"}};

// The stand-in library's built-in devices as DemoSetCatalogue names them.
inline const std::vector<std::string> DemoSetLines = {
    "Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)",
    "Unknown PID [1ABCD] (Device #2)",
    "Blank Device (Device #3)",
    "Unknown PID [0000] (Device #4)",
    "Relay Card (Device #5/SN: <error>)",
    "Unknown PID [0613] (Device #9)",
    "Sample Meter B (Device #17/SN: FEDC BA98 7654 3210)",
    "Unknown PID [04D2] (Device #31)",
};

// The calls with which a scan reads the demo set.
inline const std::vector<std::string> DemoSetScanCalls = {
    "GetDevices -> 8002023D", "QueryDeviceInfo 0 -",           "GetDeviceSerialNumber 0 -> 0",
    "QueryDeviceInfo 2 -",    "QueryDeviceInfo 3 -",           "QueryDeviceInfo 4 -",
    "QueryDeviceInfo 5 -",    "GetDeviceSerialNumber 5 -> 1",  "QueryDeviceInfo 9 -",
    "QueryDeviceInfo 17 -",   "GetDeviceSerialNumber 17 -> 0", "QueryDeviceInfo 31 -",
};

// The lines of a text, each without its line feed.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of a text file such as the call log; none for a missing file.
inline std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    return SplitLines(TempFolder::Read(file));
}

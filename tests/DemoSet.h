// The stand-in library's built-in devices as the worked example's catalogue
// names them (the sample catalogue names them alike: its other entries match
// none of them), and the calls with which a scan reads them.
#pragma once

#include <string>
#include <vector>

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

inline const std::vector<std::string> DemoSetScanCalls = {
    "GetDevices -> 8002023D", "QueryDeviceInfo 0 -",           "GetDeviceSerialNumber 0 -> 0",
    "QueryDeviceInfo 2 -",    "QueryDeviceInfo 3 -",           "QueryDeviceInfo 4 -",
    "QueryDeviceInfo 5 -",    "GetDeviceSerialNumber 5 -> 1",  "QueryDeviceInfo 9 -",
    "QueryDeviceInfo 17 -",   "GetDeviceSerialNumber 17 -> 0", "QueryDeviceInfo 31 -",
};

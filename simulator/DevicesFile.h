// SPDX-License-Identifier: MIT
// The stand-in library's devices file: which slots hold a device, with what
// product ID, serial number and faults.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SimulatedDevice {
    std::uint32_t PID = 0;
    std::optional<std::uint64_t> SerialNumber;  // none: reading it fails
    bool NoPID = false;                         // QueryDeviceInfo writes no product ID
};

struct SimulatedDevices {
    std::array<std::optional<SimulatedDevice>, 32> Slots;
    // One "FILE:LINE: REASON" text per line that was skipped or overridden.
    std::vector<std::string> Problems;
};

// Lines are "SLOT PID SERIAL [FLAGS]"; "#" starts a comment.
SimulatedDevices ParseDevicesFile(std::string_view text, const std::string& fileName);

// The devices that the library serves when no devices file is named.
std::string_view BuiltInDevices();

// SPDX-License-Identifier: MIT
// One listed device, and the table of them in the order of the list's rows.
#pragma once

#include <cstdint>
#include <vector>

struct TDeviceEntry {
    std::uint32_t PID = 0;
    std::int32_t DeviceIndex = 0;
};

using TDeviceTable = std::vector<TDeviceEntry>;

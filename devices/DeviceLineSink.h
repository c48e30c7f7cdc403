// SPDX-License-Identifier: MIT
// What the scan hands its device lines to, and what it needs of the list that
// shows them: the window's list box, tarnwick-list's listing, and the tests'
// and benchmarks' recorders implement it.
#pragma once

#include "devices/DeviceLines.h"
#include "devices/DeviceTable.h"

class DeviceLineSink {
  public:
    virtual ~DeviceLineSink() = default;
    // One device's line, with the device-table element it was made for.
    virtual void AppendDeviceLine(const TDeviceEntry& entry, const TDeviceLine& line) = 0;
    // Leaves the list without a selection.
    virtual void RemoveAllRows() = 0;
    virtual void SelectRow(int row) = 0;
};

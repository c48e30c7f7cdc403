// SPDX-License-Identifier: MIT
// What the scan hands its device lines to, and what it needs of the list that
// shows them; the window's list box implements the latter, and tests record
// through it.
#pragma once

#include <string>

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

// A list that shows the lines' text alone.
class DeviceRows : public DeviceLineSink {
  public:
    virtual void AppendRow(const std::string& line) = 0;

    void AppendDeviceLine(const TDeviceEntry& /*entry*/, const TDeviceLine& line) final {
        AppendRow(line.Text);
    }
};

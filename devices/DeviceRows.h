// What the scan needs of the list that shows the device lines; the window's
// list box implements it, and tests record through it.
#pragma once

#include "DeviceLines.h"

class DeviceRows {
  public:
    virtual ~DeviceRows() = default;
    virtual void AppendRow(const TDeviceLine& line) = 0;
    // Leaves the list without a selection.
    virtual void RemoveAllRows() = 0;
    virtual void SelectRow(int row) = 0;
};

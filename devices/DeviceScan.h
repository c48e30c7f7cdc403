// SPDX-License-Identifier: MIT
// The device scan: walks the library's 32 slots into the device table and the
// list's rows, and rebuilds both on redetection.
#pragma once

#include "catalogue/ProductCatalogue.h"
#include "devices/DeviceLineSink.h"
#include "devices/DeviceTable.h"
#include "devices/OSTRELLibrary.h"

class DeviceScanner {
  public:
    DeviceScanner(OSTRELLibrary& library, const TProductCatalogue& catalogue, TDeviceTable& table,
                  DeviceLineSink& rows)
        : library_(library), catalogue_(catalogue), table_(table), rows_(rows) {}

    // Appends one element and one row per occupied slot, in ascending slot order.
    void ScanDevices();
    void AddDeviceLine(const TDeviceEntry& entry);
    // Makes the library forget and re-query its devices, empties the table
    // and the rows, and scans again.
    void RedetectDevices();

  private:
    OSTRELLibrary& library_;
    const TProductCatalogue& catalogue_;
    TDeviceTable& table_;
    DeviceLineSink& rows_;
};

// SPDX-License-Identifier: MIT
// The device lines as tarnwick-list prints them: the scan's lines collected in
// list order, as plain text or as one JSON document, both in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/ProductCatalogue.h"
#include "devices/DeviceLineSink.h"

struct TListedDevice {
    TDeviceEntry Entry;
    TDeviceLine Line;
};

class DeviceListing final : public DeviceLineSink {
  public:
    void AppendDeviceLine(const TDeviceEntry& entry, const TDeviceLine& line) override {
        devices_.push_back({entry, line});
    }
    void RemoveAllRows() override { devices_.clear(); }
    // A printed list has no selection.
    void SelectRow(int /*row*/) override {}

    const std::vector<TListedDevice>& Devices() const { return devices_; }

  private:
    std::vector<TListedDevice> devices_;
};

// One line per device, each ended by a line feed, in the window's text with
// control characters shown as U+FFFD, so that no name reaches a terminal as an
// escape sequence.
std::string PlainListing(const std::vector<TListedDevice>& devices);

// The serial number alone, 16 upper-case hexadecimal digits without spaces;
// none for a device that shows no serial number.
std::optional<std::string> SerialDigits(const TDeviceLine& line);

// Why a device shows no serial number, for a message.
std::string MissingSerialReason(const TDeviceLine& line);

// {"format": 1, "devices": [...]}, one object per device, ended by a line feed.
std::string JsonListing(const std::vector<TListedDevice>& devices,
                        const TProductCatalogue& catalogue);

// SPDX-License-Identifier: MIT
// Device scan and redetection.
#include "devices/DeviceScan.h"

#include <array>
#include <cstdint>

#include "devices/DeviceLines.h"

namespace {

constexpr int SlotCount = 32;
constexpr std::uint32_t DescriptionLength = 260;

}  // namespace

void DeviceScanner::ScanDevices() {
    const TOSTRELFunctions& lib = library_.Functions();
    const std::uint32_t mask = lib.GetDevices();
    for (int slot = 0; slot < SlotCount; ++slot) {
        if ((mask >> slot & 1u) == 0) continue;
        TDeviceEntry entry;
        entry.DeviceIndex = slot;
        // A library that writes no product ID leaves 0 rather than garbage.
        entry.PID = 0;
        lib.QueryDeviceInfo(slot, &entry.PID, nullptr, nullptr, 0, 0);
        AddDeviceLine(entry);
    }
}

void DeviceScanner::AddDeviceLine(const TDeviceEntry& entry) {
    table_.push_back(entry);
    rows_.AppendDeviceLine(
        entry, FormatDeviceLine(library_.Functions(), entry.PID,
                                static_cast<std::uint32_t>(entry.DeviceIndex), catalogue_));
    rows_.SelectRow(0);
}

void DeviceScanner::RedetectDevices() {
    const TOSTRELFunctions& lib = library_.Functions();
    lib.ClearDevices();
    // Every slot is queried afresh, present or not, with a full description
    // buffer; nothing of it is used.
    std::array<char, DescriptionLength + 1> text{};
    for (int slot = 0; slot < SlotCount; ++slot) {
        std::uint32_t pid = 0;
        std::uint32_t length = DescriptionLength;
        lib.QueryDeviceInfo(slot, &pid, &length, text.data(), 0, 0);
    }
    table_.clear();
    rows_.RemoveAllRows();
    ScanDevices();
}

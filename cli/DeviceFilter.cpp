// SPDX-License-Identifier: MIT
// The filters of --slot and --pid.
#include "cli/DeviceFilter.h"

#include <algorithm>
#include <utility>

// Turns the product IDs given into catalogue entries once, so that Keeps can test each device with
// the catalogue's own lookup.
DeviceFilter::DeviceFilter(std::vector<int> slots, const std::vector<std::uint32_t>& pids)
    : slots_(std::move(slots)) {
    for (const std::uint32_t pid : pids) pids_.Add(pid, {});
}

bool DeviceFilter::Keeps(const TDeviceEntry& entry) const {
    // With slots 2 and 5 given, slot 5 passes and slot 3 does not.
    const bool slotKept = slots_.empty() || std::find(slots_.begin(), slots_.end(),
                                                      entry.DeviceIndex) != slots_.end();
    const bool pidKept = pids_.empty() || FindCatalogueEntry(pids_, entry.PID).has_value();
    return slotKept && pidKept;
}

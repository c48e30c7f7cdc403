// SPDX-License-Identifier: MIT
// Which devices --slot and --pid keep.
#pragma once

#include <cstdint>
#include <vector>

#include "catalogue/ProductCatalogue.h"
#include "devices/DeviceTable.h"

class DeviceFilter {
  public:
    DeviceFilter(std::vector<int> slots, const std::vector<std::uint32_t>& pids);

    // Whether any --slot or --pid was given.
    bool Given() const { return !slots_.empty() || !pids_.empty(); }
    // Kept when the device's slot is one of the slots given and its product ID
    // matches one of the product IDs given, each test passed where none is given.
    bool Keeps(const TDeviceEntry& entry) const;

  private:
    std::vector<int> slots_;
    // Product IDs match as the catalogue matches them, so the ones given are
    // held as entries of a catalogue of their own.
    TProductCatalogue pids_;
};

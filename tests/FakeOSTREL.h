// SPDX-License-Identifier: MIT
// A device library that lives in the test: it serves the devices a test sets
// up and records every call, in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/OSTREL.h"

namespace fake_ostrel {

struct Slot {
    std::uint32_t PID = 0;
    std::optional<std::uint64_t> SerialNumber;  // none: the read fails
};

struct State {
    std::uint32_t Mask = 0;
    std::array<Slot, 32> Slots{};
    // One line per call, in the stand-in library's call-log form.
    std::vector<std::string> Calls;
};

// Resets the fake; `Library()` serves whatever the returned state holds.
State& Reset();
State& Current();
TOSTRELFunctions Library();

}  // namespace fake_ostrel

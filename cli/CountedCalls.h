// SPDX-License-Identifier: MIT
// A table of the device library's functions that counts every call it passes
// on and names the one under way, for --verbose and --timeout.
#pragma once

#include <atomic>
#include <cstdint>

#include "devices/OSTREL.h"

// What the counted table has seen; another thread may read it at any time.
struct TCallRecord {
    std::atomic<std::uint64_t> Calls{0};
    // The function under way, or nullptr between calls.
    std::atomic<const char*> Pending{nullptr};
};

// Forwards to `bound` and notes each call in `record`. The library's C
// functions carry no context, so the forwarding functions reach `bound` and
// `record` through this file's state: while one CountedCalls exists, making
// another throws std::logic_error.
class CountedCalls {
  public:
    CountedCalls(const TOSTRELFunctions& bound, TCallRecord& record);
    ~CountedCalls();
    CountedCalls(const CountedCalls&) = delete;
    CountedCalls& operator=(const CountedCalls&) = delete;

    // The counting table; valid while this object exists.
    const TOSTRELFunctions& Table() const { return table_; }

  private:
    TOSTRELFunctions table_;
};

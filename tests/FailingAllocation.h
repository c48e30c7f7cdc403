// SPDX-License-Identifier: MIT
// Running out of memory on demand: while one lives, the allocation after a
// given number of successful ones throws std::bad_alloc.
#pragma once

#include <cstddef>

class FailingAllocation {
  public:
    // Lets `allowed` allocations through, then fails the next one, once.
    explicit FailingAllocation(std::size_t allowed);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the failure has happened yet.
    bool Failed() const;
};

// SPDX-License-Identifier: MIT
// The test program's own global operator new and delete, over malloc and free,
// so that a test can make one allocation fail.
#include "tests/FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Allocations still let through before the failure; negative when none is planned.
std::atomic<long long> allowed{-1};
std::atomic<bool> failed{false};

}  // namespace

FailingAllocation::FailingAllocation(std::size_t count) {
    failed = false;
    allowed = static_cast<long long>(count);
}

FailingAllocation::~FailingAllocation() { allowed = -1; }

bool FailingAllocation::Failed() const { return failed; }

void* operator new(std::size_t size) {
    if (allowed >= 0 && allowed-- == 0) {
        failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

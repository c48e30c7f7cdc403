// SPDX-License-Identifier: MIT
// A table of the device library's functions that counts every call it passes
// on, for --verbose.
#pragma once

#include <cstdint>

#include "devices/OSTREL.h"

// Forwards to `bound` and adds one to `count` per call. The library's C
// functions carry no context, so the forwarding functions keep `bound` and
// `count` in this file: one counted table at a time per process.
TOSTRELFunctions CountedCalls(const TOSTRELFunctions& bound, std::uint64_t& count);

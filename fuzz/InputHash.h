// SPDX-License-Identifier: MIT
// A fuzz target's cheap choice per input, the same each time the input runs:
// which checks it gets, and where it is split.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

// A hash of the input's length and of its first and last bytes: enough to
// choose split points that an input always replays with, without a walk over
// all of it.
inline std::uint64_t InputHash(std::string_view bytes) {
    std::uint64_t hash = 0xCBF29CE484222325u ^ bytes.size();  // FNV-1a
    const std::size_t ends = std::min<std::size_t>(bytes.size(), 64);
    for (const std::string_view part : {bytes.substr(0, ends), bytes.substr(bytes.size() - ends)}) {
        for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
    }
    // FNV leaves the top bits poorly mixed, and they choose the checks.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDu;
    return hash ^ hash >> 33;
}

// SPDX-License-Identifier: MIT
// Fuzz target: the stand-in library's devices-file parser on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/InputHash.h"
#include "simulator/DevicesFile.h"

namespace {

const std::string FileName = "fuzz.txt";

std::size_t LineCount(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

bool SameSlots(const SimulatedDevices& a, const SimulatedDevices& b) {
    for (std::size_t slot = 0; slot < a.Slots.size(); ++slot) {
        const auto& x = a.Slots[slot];
        const auto& y = b.Slots[slot];
        if (x.has_value() != y.has_value()) return false;
        if (x && (x->PID != y->PID || x->SerialNumber != y->SerialNumber || x->NoPID != y->NoPID))
            return false;
    }
    return true;
}

// The device as a devices-file line of its own.
std::string Line(std::size_t slot, const SimulatedDevice& device) {
    char text[64];
    if (device.SerialNumber) {
        std::snprintf(text, sizeof text, "%zu %X %llX", slot, static_cast<unsigned>(device.PID),
                      static_cast<unsigned long long>(*device.SerialNumber));
    } else {
        std::snprintf(text, sizeof text, "%zu %x fail", slot, static_cast<unsigned>(device.PID));
    }
    return std::string(text) + (device.NoPID ? " nopid\n" : "\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SimulatedDevices devices = ParseDevicesFile(text, FileName);

    // Every problem names this file and a line that exists, in line order.
    const std::size_t lines = LineCount(text);
    std::size_t previousLine = 0;
    for (const std::string& problem : devices.Problems) {
        FUZZ_CHECK(problem.rfind(FileName + ":", 0) == 0);
        const std::size_t line = std::stoul(problem.substr(FileName.size() + 1));
        FUZZ_CHECK(line >= 1 && line <= lines && line >= previousLine);
        previousLine = line;
    }

    // What was accepted reads back the same from lines of the documented form.
    std::string canonical;
    for (std::size_t slot = 0; slot < devices.Slots.size(); ++slot) {
        if (devices.Slots[slot]) canonical += Line(slot, *devices.Slots[slot]);
    }
    const SimulatedDevices reread = ParseDevicesFile(canonical, FileName);
    FUZZ_CHECK(reread.Problems.empty());
    FUZZ_CHECK(SameSlots(devices, reread));

    // CR LF line ends change nothing: checked on one input in four, since that
    // parse costs as much as the first.
    if (InputHash(text) >> 62 != 0) return 0;
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const SimulatedDevices fromCrlf = ParseDevicesFile(crlf, FileName);
    FUZZ_CHECK(SameSlots(devices, fromCrlf));
    FUZZ_CHECK(devices.Problems == fromCrlf.Problems);
    return 0;
}

// The text of one device line, made from a device's product ID, its device
// index and the product catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "OSTREL.h"
#include "ProductCatalogue.h"

inline constexpr std::uint32_t BlankDevicePID = 0x8613;

// Position of the latest catalogue entry whose PID agrees with `pid` in bits
// 0 to 14, or none.
std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid);

// Sixteen upper-case hexadecimal digits in four groups of four: "0000 001F 2A3B 4C5D".
std::string FormatSerialNumber(std::uint64_t serialNumber);

// One device line: its text, and the text of the serial number it shows.
struct TDeviceLine {
    std::string Text;
    // As the line shows it, "0000 001F 2A3B 4C5D"; none for a blank-device or
    // unlisted-device line, or when the read failed and the line shows "<error>".
    std::optional<std::string> SerialNumber;
    bool operator==(const TDeviceLine&) const = default;
};

// Reads the serial number through `library` only for a device that the
// catalogue names.
TDeviceLine FormatDeviceLine(const TOSTRELFunctions& library, std::uint32_t pid,
                             std::uint32_t deviceIndex, const TProductCatalogue& catalogue);

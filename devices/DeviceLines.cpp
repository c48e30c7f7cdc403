// Device line texts: named, blank and unlisted devices.
#include "DeviceLines.h"

#include <array>

namespace {

constexpr std::uint32_t CatalogueMatchMask = 0x7FFF;
constexpr char HexDigits[] = "0123456789ABCDEF";

std::string Hex(std::uint64_t value, int minDigits) {
    std::array<char, 16> buffer{};
    int length = 0;
    do {
        buffer[buffer.size() - 1 - length++] = HexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 || length < minDigits);
    return std::string(buffer.end() - length, buffer.end());
}

}  // namespace

std::optional<std::size_t> FindCatalogueEntry(const TProductCatalogue& catalogue,
                                              std::uint32_t pid) {
    for (std::size_t i = catalogue.size(); i-- > 0;) {
        if (((catalogue[i].PID ^ pid) & CatalogueMatchMask) == 0) return i;
    }
    return std::nullopt;
}

std::string FormatSerialNumber(std::uint64_t serialNumber) {
    std::string text(19, ' ');
    // Digits from the least significant, skipping the three group spaces.
    for (int position = 18; position >= 0; --position) {
        if (position % 5 == 4) continue;
        text[position] = HexDigits[serialNumber & 0xF];
        serialNumber >>= 4;
    }
    return text;
}

TDeviceLine FormatDeviceLine(const TOSTRELFunctions& library, std::uint32_t pid,
                             std::uint32_t deviceIndex, const TProductCatalogue& catalogue) {
    const std::string index = std::to_string(deviceIndex);
    if (const auto entry = FindCatalogueEntry(catalogue, pid)) {
        std::uint64_t serialNumber = 0;
        const TOSTRELStatus status =
            library.GetDeviceSerialNumber(static_cast<std::int32_t>(deviceIndex), &serialNumber);
        if (status != 0)
            return {catalogue[*entry].Name + " (Device #" + index + "/SN: <error>)", {}};
        std::string serialText = FormatSerialNumber(serialNumber);
        return {catalogue[*entry].Name + " (Device #" + index + "/SN: " + serialText + ")",
                std::move(serialText)};
    }
    if (pid == BlankDevicePID) return {"Blank Device (Device #" + index + ")", {}};
    return {"Unknown PID [" + Hex(pid, 4) + "] (Device #" + index + ")", {}};
}

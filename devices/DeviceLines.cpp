// SPDX-License-Identifier: MIT
// Device line texts: named, blank and unlisted devices.
#include "devices/DeviceLines.h"

#include <array>

namespace {

// Builds the text of one device line and the fields that go with it. FormatDeviceLine looks the
// product ID up in the catalogue first, and only a match leads to a library call, for the serial
// number. The blank product ID is tested after that, so a catalogue entry matching it would win.
constexpr char HexDigits[] = "0123456789ABCDEF";

std::string Hex(std::uint64_t value, int minDigits) {
    std::array<char, 16> buffer{};
    int length = 0;
    do {
        // Filled from the end backwards: 0x1F with minDigits 4 stores F, 1, 0, 0 and reads 001F.
        // The buffer fits the 16 digits of the largest value, so minDigits must not exceed 16.
        buffer[buffer.size() - 1 - length++] = HexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 || length < minDigits);
    return std::string(buffer.end() - length, buffer.end());
}

}  // namespace

std::string FormatSerialNumber(std::uint64_t serialNumber) {
    std::string text(19, ' ');
    // Digits from the least significant, skipping the three group spaces.
    for (int position = 18; position >= 0; --position) {
        // Positions 4, 9 and 14 stay spaces, so 0x1234 gives 0000 0000 0000 1234.
        if (position % 5 == 4) continue;
        text[position] = HexDigits[serialNumber & 0xF];
        serialNumber >>= 4;
    }
    return text;
}

std::string FormatProductID(std::uint32_t pid) { return Hex(pid, 4); }

TDeviceLine FormatDeviceLine(const TOSTRELFunctions& library, std::uint32_t pid,
                             std::uint32_t deviceIndex, const TProductCatalogue& catalogue) {
    const std::string index = std::to_string(deviceIndex);
    TDeviceLine line;
    if (const auto entry = FindCatalogueEntry(catalogue, pid)) {
        std::uint64_t serialNumber = 0;
        const TOSTRELStatus status =
            library.GetDeviceSerialNumber(static_cast<std::int32_t>(deviceIndex), &serialNumber);
        // Left unset on failure, which is how a named device with an unreadable serial number is
        // told apart later.
        if (status == 0) line.SerialNumber = serialNumber;
        const std::string serialText = status == 0 ? FormatSerialNumber(serialNumber) : "<error>";
        line.Form = TDeviceLineForm::Named;
        line.CatalogueEntry = entry;
        line.Text.append(catalogue[*entry].Name)
            .append(" (Device #")
            .append(index)
            .append("/SN: ")
            .append(serialText)
            .append(")");
    } else if (pid == BlankDevicePID) {
        line.Form = TDeviceLineForm::Blank;
        line.Text = "Blank Device (Device #" + index + ")";
    } else {
        line.Text = "Unknown PID [" + FormatProductID(pid) + "] (Device #" + index + ")";
    }
    return line;
}

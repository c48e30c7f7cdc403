// SPDX-License-Identifier: MIT
// The rows of a list box, kept once for every backend.
#include "app/core/ListBox.h"

#include "text/DisplayText.h"

void TListBox::AppendDeviceLine(const TDeviceEntry& /*entry*/, const TDeviceLine& line) {
    // The number the scan read, in the text the line shows: no library call
    // and no parsing of the line when it is copied.
    std::optional<std::string> serialNumber;
    if (line.SerialNumber) serialNumber = FormatSerialNumber(*line.SerialNumber);
    rows_.push_back({line.Text, std::move(serialNumber)});
    ShowRow(DisplayText(line.Text));
}

void TListBox::RemoveAllRows() {
    rows_.clear();
    ClearRows();
}

void TListBox::SelectRow(int row) { ShowSelection(row); }

std::string TListBox::Items(int row) const {
    if (row < 0 || row >= Count()) {
        throw EListError("List index out of bounds (" + std::to_string(row) + ")");
    }
    return rows_[static_cast<std::size_t>(row)].Text;
}

std::optional<std::string> TListBox::SerialNumber(int row) const {
    if (row < 0 || row >= Count()) return std::nullopt;
    return rows_[static_cast<std::size_t>(row)].SerialNumber;
}

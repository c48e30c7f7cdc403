// SPDX-License-Identifier: MIT
// A list box as the window's logic sees it: it keeps the rows, 8-bit text
// added in order and never sorted, and has at most one selected row. A
// toolkit backend only shows, clears and selects them in its control.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/DeviceLineSink.h"

class EListError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

class TListBox : public DeviceLineSink {
  public:
    // Keeps the line's text and its serial number's, and shows the text
    // through the text rule.
    void AppendDeviceLine(const TDeviceEntry& entry, const TDeviceLine& line) final;
    void RemoveAllRows() final;
    void SelectRow(int row) final;

    int Count() const { return static_cast<int>(rows_.size()); }
    // The row's text as it was added; a row that does not exist raises
    // EListError "List index out of bounds (row)".
    std::string Items(int row) const;
    // The serial number that the scan read for the row, as its line shows it;
    // none for a row without one and for a row that does not exist.
    std::optional<std::string> SerialNumber(int row) const;
    // The selected row, or -1 when none is.
    virtual int ItemIndex() const = 0;

  protected:
    // The control's side. `text` is UTF-8, as DisplayText makes it.
    virtual void ShowRow(const std::string& text) = 0;
    virtual void ClearRows() = 0;
    virtual void ShowSelection(int row) = 0;

  private:
    struct Row {
        std::string Text;
        std::optional<std::string> SerialNumber;
    };
    std::vector<Row> rows_;
};

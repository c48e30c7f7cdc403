// What the window's logic needs of a list box: rows of 8-bit text, added in
// order and never sorted, and at most one selected row.
#pragma once

#include <stdexcept>
#include <string>

#include "DeviceRows.h"

class EListError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};

class TListBox : public DeviceRows {
  public:
    virtual int Count() const = 0;
    // The row's text as it was added; `row` is within 0 to Count() - 1.
    virtual std::string RowText(int row) const = 0;
    // The selected row, or -1 when none is.
    virtual int ItemIndex() const = 0;

    // The row's text; a row that does not exist raises EListError
    // "List index out of bounds (row)".
    std::string Items(int row) const {
        if (row < 0 || row >= Count()) {
            throw EListError("List index out of bounds (" + std::to_string(row) + ")");
        }
        return RowText(row);
    }
};

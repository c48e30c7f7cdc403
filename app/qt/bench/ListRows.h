// SPDX-License-Identifier: MIT
// The device scan's rows in a plain Qt list widget, for the start-up benchmark's
// programs: the rows a window shows, without the program's own list box.
#pragma once

#include <QListWidget>

#include "devices/DeviceLineSink.h"

class ListRows : public DeviceLineSink {
  public:
    explicit ListRows(QListWidget& list) : list_(list) {}
    void AppendDeviceLine(const TDeviceEntry& /*entry*/, const TDeviceLine& line) override {
        list_.addItem(
            QString::fromLatin1(line.Text.data(), static_cast<qsizetype>(line.Text.size())));
    }
    void RemoveAllRows() override { list_.clear(); }
    void SelectRow(int row) override { list_.setCurrentRow(row); }

  private:
    QListWidget& list_;
};

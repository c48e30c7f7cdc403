// SPDX-License-Identifier: MIT
// A list of device lines that remembers its rows, its selection and what was done to it.
#pragma once

#include <string>
#include <vector>

#include "devices/DeviceLineSink.h"

class RecordingRows : public DeviceLineSink {
  public:
    std::vector<std::string> Rows;
    int Selected = -1;
    std::vector<std::string> Events;

    void AppendDeviceLine(const TDeviceEntry& /*entry*/, const TDeviceLine& line) override {
        Rows.push_back(line.Text);
        Events.push_back("append");
    }
    void RemoveAllRows() override {
        Rows.clear();
        Selected = -1;
        Events.push_back("remove all");
    }
    void SelectRow(int row) override {
        Selected = row;
        Events.push_back("select " + std::to_string(row));
    }
};

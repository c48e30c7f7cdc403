// SPDX-License-Identifier: MIT
// A list of device lines that remembers its rows, its selection and what was done to it.
#pragma once

#include <string>
#include <vector>

#include "devices/DeviceRows.h"

class RecordingRows : public DeviceRows {
  public:
    std::vector<std::string> Rows;
    int Selected = -1;
    std::vector<std::string> Events;

    void AppendRow(const std::string& line) override {
        Rows.push_back(line);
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

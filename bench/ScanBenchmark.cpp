// SPDX-License-Identifier: MIT
// The scan of 32 devices against a large catalogue, and the serial number text.
#include <benchmark/benchmark.h>

#include "devices/DeviceLines.h"
#include "devices/DeviceScan.h"
#include "tests/FakeOSTREL.h"

namespace {

// Counts the characters of the lines, as a list would take them.
class CountingRows : public DeviceLineSink {
  public:
    std::size_t Characters = 0;
    void AppendDeviceLine(const TDeviceEntry& /*entry*/, const TDeviceLine& line) override {
        Characters += line.Text.size();
    }
    void RemoveAllRows() override {}
    void SelectRow(int) override {}
};

// 3,000 products, the devices' own among the first, so the search from the
// last entry walks most of the catalogue for each device.
TProductCatalogue LargeCatalogue() {
    TProductCatalogue catalogue;
    for (std::uint32_t pid = 0; pid < 3000; ++pid) {
        catalogue.Add(pid, "Product " + std::to_string(pid) + " with a realistic name");
    }
    return catalogue;
}

void BM_ScanDevices32(benchmark::State& state) {
    auto& fake = fake_ostrel::Reset();
    fake.Mask = 0xFFFFFFFF;
    for (int i = 0; i < 32; ++i) fake.Slots[i] = {static_cast<std::uint32_t>(i), 0x1000u + i};
    const TProductCatalogue catalogue = LargeCatalogue();
    OSTRELLibrary library(fake_ostrel::Library());
    for (auto _ : state) {
        TDeviceTable table;
        CountingRows rows;
        fake.Calls.clear();
        DeviceScanner(library, catalogue, table, rows).ScanDevices();
        benchmark::DoNotOptimize(rows.Characters);
    }
}
BENCHMARK(BM_ScanDevices32);

void BM_FormatSerialNumber(benchmark::State& state) {
    std::uint64_t serialNumber = 0x0123456789ABCDEF;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatSerialNumber(serialNumber));
        serialNumber += 0x9E3779B97F4A7C15;
    }
}
BENCHMARK(BM_FormatSerialNumber);

}  // namespace

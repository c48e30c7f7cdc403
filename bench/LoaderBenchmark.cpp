// SPDX-License-Identifier: MIT
// The catalogue loader on generated catalogue files of growing size, read from
// disk (the page cache, after the first run) as at start-up, and the floor it
// is held to: a plain read of the same file with a walk over its lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "bench/CatalogueFiles.h"
#include "catalogue/CatalogueLoader.h"
#include "tests/TempFolder.h"

namespace {

// One folder per file size, written once and removed when the process ends.
struct CatalogueFolder {
    TempFolder Folder;
    std::size_t Bytes = 0;
    std::size_t Entries = 0;
};

const CatalogueFolder& Folder(int sections, int otherKeys, std::size_t valueLength,
                              bool utf16 = false) {
    static std::map<std::tuple<int, int, std::size_t, bool>, std::unique_ptr<CatalogueFolder>>
        folders;
    auto& folder = folders[{sections, otherKeys, valueLength, utf16}];
    if (!folder) {
        folder = std::make_unique<CatalogueFolder>();
        std::string text = CatalogueText(sections, otherKeys, valueLength);
        if (utf16) text = Utf16Little(text);
        folder->Folder.Write(CatalogueFileName, text);
        folder->Bytes = text.size();
        TProductCatalogue catalogue;
        LoadProductCatalogue(folder->Folder.Path(), catalogue);
        folder->Entries = catalogue.size();
    }
    return *folder;
}

// Each iteration loads the file into an empty catalogue. Releasing the
// catalogue is left out of the time: the program does it once, at its end.
void RunLoader(benchmark::State& state, const CatalogueFolder& folder) {
    for (auto _ : state) {
        auto catalogue = std::make_unique<TProductCatalogue>();
        LoadProductCatalogue(folder.Folder.Path(), *catalogue);
        benchmark::DoNotOptimize(catalogue.get());
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Bytes));
    state.counters["file_bytes"] = static_cast<double>(folder.Bytes);
    state.counters["entries"] = static_cast<double>(folder.Entries);
}

// The floor: a plain read of the same file with a walk over its lines.
void RunFloor(benchmark::State& state, const CatalogueFolder& folder) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndScanLines(folder.Folder.Path() / CatalogueFileName));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Bytes));
}

// Argument: the number of product sections, each with only its Nom.
void BM_LoadCatalogue(benchmark::State& state) {
    RunLoader(state, Folder(static_cast<int>(state.range(0)), 0, 0));
}
BENCHMARK(BM_LoadCatalogue)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The same, saved as UTF-16 the way Windows editors offer it.
void BM_LoadCatalogueUtf16(benchmark::State& state) {
    RunLoader(state, Folder(static_cast<int>(state.range(0)), 0, 0, true));
}
BENCHMARK(BM_LoadCatalogueUtf16)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_ReadAndScanLines(benchmark::State& state) {
    RunFloor(state, Folder(static_cast<int>(state.range(0)), 0, 0));
}
BENCHMARK(BM_ReadAndScanLines)->Arg(3000)->Unit(benchmark::kMicrosecond);

// 3,000 product sections padded with 25 further keys of 128 characters: 10 MB.
void BM_LoadCatalogue10MB(benchmark::State& state) { RunLoader(state, Folder(3000, 25, 128)); }
BENCHMARK(BM_LoadCatalogue10MB)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogue10MBUtf16(benchmark::State& state) {
    RunLoader(state, Folder(3000, 25, 128, true));
}
BENCHMARK(BM_LoadCatalogue10MBUtf16)->Unit(benchmark::kMillisecond);

void BM_ReadAndScanLines10MB(benchmark::State& state) { RunFloor(state, Folder(3000, 25, 128)); }
BENCHMARK(BM_ReadAndScanLines10MB)->Unit(benchmark::kMillisecond);

}  // namespace

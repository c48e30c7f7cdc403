// SPDX-License-Identifier: MIT
// The catalogue loader on generated catalogue files of growing size, read from
// disk (the page cache, after the first run) as at start-up, and the floor it
// is held to: a plain read of the same file with a walk over its lines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "catalogue/CatalogueLoader.h"
#include "tests/TempFolder.h"

namespace {

std::string Hex4(std::uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
    return text;
}

// A catalogue as operators keep one: a comment heading, a General section,
// then one product section per product with its Nom and, now and then, a
// comment line. `otherKeys` keys of `valueLength` characters each pad every
// product section, for the large file.
std::string CatalogueText(int sections, int otherKeys, std::size_t valueLength) {
    std::string text =
        "; Product catalogue\n; One section per product ID, with the name shown for it.\n\n"
        "[General]\nVersion=3\nEditor=Operator\n\n";
    const std::string filler(valueLength, 'v');
    for (int i = 0; i < sections; ++i) {
        const std::string pid = Hex4(0x1000 + static_cast<std::uint32_t>(i) * 7);
        if (i % 10 == 0) text += "; batch " + std::to_string(i / 10) + "\n";
        text += "[" + pid + "]\n";
        text += "Nom=Product " + pid + " Rev. " + std::to_string(i % 5) + " measuring unit\n";
        for (int k = 0; k < otherKeys; ++k) {
            text += "Key" + std::to_string(k) + "=" + filler + "\n";
        }
        text += "\n";
    }
    return text;
}

// One folder per file size, written once and removed when the process ends.
struct CatalogueFolder {
    TempFolder Folder;
    std::size_t Bytes = 0;
    std::size_t Entries = 0;
};

const CatalogueFolder& Folder(int sections, int otherKeys, std::size_t valueLength) {
    static std::map<std::tuple<int, int, std::size_t>, std::unique_ptr<CatalogueFolder>> folders;
    auto& folder = folders[{sections, otherKeys, valueLength}];
    if (!folder) {
        folder = std::make_unique<CatalogueFolder>();
        const std::string text = CatalogueText(sections, otherKeys, valueLength);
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
        benchmark::DoNotOptimize(catalogue->data());
        state.PauseTiming();
        catalogue.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Bytes));
    state.counters["file_bytes"] = static_cast<double>(folder.Bytes);
    state.counters["entries"] = static_cast<double>(folder.Entries);
}

// What every reader of the file must do at least: read it in the loader's
// chunks and find each line's end.
void ReadAndScanLines(benchmark::State& state, const CatalogueFolder& folder) {
    constexpr std::size_t ChunkSize = std::size_t{1} << 16;
    for (auto _ : state) {
        const auto chunk = std::make_unique_for_overwrite<char[]>(ChunkSize);
        std::ifstream in(folder.Folder.Path() / CatalogueFileName, std::ios::binary);
        std::size_t lines = 0;
        while (in.read(chunk.get(), static_cast<std::streamsize>(ChunkSize)) || in.gcount() > 0) {
            const char* p = chunk.get();
            const char* const end = p + in.gcount();
            for (; p < end; ++lines) {
                const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                p = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
            }
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.Bytes));
}

// Argument: the number of product sections, each with only its Nom.
void BM_LoadCatalogue(benchmark::State& state) {
    RunLoader(state, Folder(static_cast<int>(state.range(0)), 0, 0));
}
BENCHMARK(BM_LoadCatalogue)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_ReadAndScanLines(benchmark::State& state) {
    ReadAndScanLines(state, Folder(static_cast<int>(state.range(0)), 0, 0));
}
BENCHMARK(BM_ReadAndScanLines)->Arg(3000)->Unit(benchmark::kMicrosecond);

// 3,000 product sections padded with 25 further keys of 128 characters: 10 MB.
void BM_LoadCatalogue10MB(benchmark::State& state) { RunLoader(state, Folder(3000, 25, 128)); }
BENCHMARK(BM_LoadCatalogue10MB)->Unit(benchmark::kMillisecond);

void BM_ReadAndScanLines10MB(benchmark::State& state) {
    ReadAndScanLines(state, Folder(3000, 25, 128));
}
BENCHMARK(BM_ReadAndScanLines10MB)->Unit(benchmark::kMillisecond);

}  // namespace

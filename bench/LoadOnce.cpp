// SPDX-License-Identifier: MIT
// The catalogue load in a fresh process, as at start-up: its time and the page
// faults it takes.
//   tarnwick_load_once --write FOLDER   writes the 3,000-section catalogue file there
//   tarnwick_load_once [--floor] [--warm] FOLDER
// loads it (or, with --floor, only reads it and walks its lines) and prints
// milliseconds, minor and major page faults, entries and lines; --warm does
// the same once before, unmeasured. Under callgrind, --toggle-collect=MeasuredStep
// counts the measured step alone. Not shipped.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "bench/CatalogueFiles.h"
#include "catalogue/CatalogueLoader.h"

namespace {

// Gives the number of lines for the floor, and fills `catalogue` otherwise.
[[gnu::noinline]] std::size_t MeasuredStep(bool floor, const std::filesystem::path& folder,
                                           TProductCatalogue& catalogue) {
    if (floor) return ReadAndScanLines(folder / CatalogueFileName);
    LoadProductCatalogue(folder, catalogue);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        std::ofstream(std::filesystem::path(argv[2]) / CatalogueFileName, std::ios::binary)
            << CatalogueText(3000, 0, 0);
        return 0;
    }
    bool floor = false, warm = false;
    int i = 1;
    for (; i < argc - 1; ++i) {
        const std::string_view option = argv[i];
        if (option == "--floor") {
            floor = true;
        } else if (option == "--warm") {
            warm = true;
        } else {
            break;
        }
    }
    if (i != argc - 1) {
        std::fprintf(stderr, "usage: %s --write FOLDER | [--floor] [--warm] FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[i];
    if (warm) {
        TProductCatalogue first;
        MeasuredStep(floor, folder, first);
    }
    rusage before{}, after{};
    TProductCatalogue catalogue;
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const std::size_t lines = MeasuredStep(floor, folder, catalogue);
    const auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.3f ms, %ld minor faults, %ld major faults, %zu entries, %zu lines\n",
                std::chrono::duration<double, std::milli>(end - start).count(),
                after.ru_minflt - before.ru_minflt, after.ru_majflt - before.ru_majflt,
                catalogue.size(), lines);
    return 0;
}

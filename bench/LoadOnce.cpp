// SPDX-License-Identifier: MIT
// The catalogue load once in a fresh process, as at start-up: its time and the
// page faults it takes. "--write FOLDER" writes the 3,000-section catalogue
// file there first; "FOLDER" loads it and prints milliseconds, minor and major
// page faults, entries and lines; "--floor FOLDER" times the plain read and line walk
// of the same file instead. Not shipped.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bench/CatalogueFiles.h"
#include "catalogue/CatalogueLoader.h"

int main(int argc, char* argv[]) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        std::ofstream(std::filesystem::path(argv[2]) / CatalogueFileName, std::ios::binary)
            << CatalogueText(3000, 0, 0);
        return 0;
    }
    const bool floor = argc == 3 && std::strcmp(argv[1], "--floor") == 0;
    if (argc != 2 && !floor) {
        std::fprintf(stderr, "usage: %s [--write|--floor] FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    rusage before{}, after{};
    TProductCatalogue catalogue;
    std::size_t lines = 0;
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    if (floor) {
        lines = ReadAndScanLines(folder / CatalogueFileName);
    } else {
        LoadProductCatalogue(folder, catalogue);
    }
    const auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.3f ms, %ld minor faults, %ld major faults, %zu entries, %zu lines\n",
                std::chrono::duration<double, std::milli>(end - start).count(),
                after.ru_minflt - before.ru_minflt, after.ru_majflt - before.ru_majflt,
                catalogue.size(), lines);
    return 0;
}

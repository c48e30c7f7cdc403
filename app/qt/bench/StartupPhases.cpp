// SPDX-License-Identifier: MIT
// Times the steps of the program's start one by one, in a fresh process, for
// the start-up benchmark (startup.py): from the process's start (the
// launcher's monotonic clock, passed as an argument, in nanoseconds) to
// main, the application object (platform plugin, X connection and its
// set-up), the first font (fontconfig), the catalogue load, binding the
// device library, and the scan with its 32 rows. Prints one line of
// milliseconds and exits. Not shipped.
#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/qt/bench/ListRows.h"
#include "catalogue/CatalogueLoader.h"
#include "devices/DeviceScan.h"

namespace {

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    const double atMain = Now();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s START_NS\n", argv[0]);
        return 2;
    }
    const double started = std::strtod(argv[1], nullptr) / 1e6;
    QApplication application(argc, argv);
    const double atApplication = Now();
    const int lineHeight = QFontMetrics(QApplication::font()).height();
    const double atFont = Now();

    const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
    TProductCatalogue catalogue;
    LoadProductCatalogue(folder, catalogue);
    const double atCatalogue = Now();
    OSTRELLibrary library(folder);
    library.Functions();
    const double atLibrary = Now();
    QListWidget list;
    ListRows rows(list);
    TDeviceTable table;
    DeviceScanner(library, catalogue, table, rows).ScanDevices();
    const double atScan = Now();

    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %d %zu %zu\n", atMain - started,
                atApplication - atMain, atFont - atApplication, atCatalogue - atFont,
                atLibrary - atCatalogue, atScan - atLibrary, lineHeight, catalogue.size(),
                table.size());
    return 0;
}

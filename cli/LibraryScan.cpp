// SPDX-License-Identifier: MIT
// With --timeout the library is bound and scanned on a thread of its own, and
// the program's thread waits for it with a deadline.
#include "cli/LibraryScan.h"

#include <future>
#include <string>
#include <thread>

#include "cli/CountedCalls.h"
#include "cli/StandardStreams.h"
#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "text/DisplayText.h"
#include "text/ErrorBoxMessage.h"

namespace {

// Binds the device library, runs the scan through a counting table and returns the lines that the
// listing collected. Without a timeout ScanLibrary calls this directly; with one it runs it as a
// task on a second thread and waits on the task's future. Both threads then share the TCallRecord:
// the scan updates it through CountedCalls, and Unfinished reads it to say where the time went. An
// exception reaches ScanLibrary's caller either way.
std::vector<TListedDevice> Scan(const TListOptions& options,
                                const std::filesystem::path& programFolder,
                                const TProductCatalogue& catalogue, TCallRecord& record) {
    OSTRELLibrary library(programFolder);
    std::filesystem::path libraryFile;
    try {
        // The result is dropped: the call stands here so that an exception from it becomes a
        // LibraryFailure.
        library.Functions();
        libraryFile = library.File();
    } catch (const std::exception& error) {
        throw LibraryFailure(ErrorBoxMessage(error.what()));
    }
    if (options.Verbose) Say("device library " + DisplayText(PathText(libraryFile)));
    const CountedCalls counted(library.Functions(), record);
    // The scanner takes a library, not a table, so the counting table is wrapped in a second one,
    // declared after `counted` and so destroyed before it.
    OSTRELLibrary countedLibrary(counted.Table());
    TDeviceTable table;
    DeviceListing listing;
    DeviceScanner scanner(countedLibrary, catalogue, table, listing);
    if (options.Redetect) {
        scanner.RedetectDevices();
    } else {
        scanner.ScanDevices();
    }
    if (options.Verbose) Say(std::to_string(record.Calls) + " library calls");
    return listing.Devices();
}

// What the library was doing when the time was up.
std::string Unfinished(const TCallRecord& record) {
    // Read once into a local, since the scan's thread may reset Pending between the test and the
    // use.
    if (const char* call = record.Pending) {
        return std::string("the device library did not return from ") + call;
    }
    if (record.Calls == 0) return "the device library did not finish loading";
    // Between two calls, in the scan's own few instructions.
    return "the device scan did not end";
}

}  // namespace

std::vector<TListedDevice> ScanLibrary(const TListOptions& options,
                                       const std::filesystem::path& programFolder,
                                       const TProductCatalogue& catalogue, int timedOut) {
    TCallRecord record;
    if (!options.Timeout) return Scan(options, programFolder, catalogue, record);

    // Capturing by reference holds because this frame outlives the thread: the function either
    // joins it or ends the process.
    std::packaged_task<std::vector<TListedDevice>()> task(
        [&] { return Scan(options, programFolder, catalogue, record); });
    std::future<std::vector<TListedDevice>> devices = task.get_future();
    std::thread scan(std::move(task));
    if (devices.wait_for(*options.Timeout) == std::future_status::timeout) {
        const long long seconds = options.Timeout->count();
        Say(Unfinished(record) + " within " + std::to_string(seconds) +
            (seconds == 1 ? " second" : " seconds"));
        EndNow(timedOut);
    }
    scan.join();
    // Rethrows here whatever Scan threw on its thread, LibraryFailure included.
    return devices.get();
}

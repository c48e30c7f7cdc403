// SPDX-License-Identifier: MIT
// tarnwick-list: the window's device lines on standard output, for scripts and
// stations without a display. It loads the catalogue and scans (or redetects
// and scans) exactly as the window does at its start, prints the devices that
// the filters keep, and ends.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "catalogue/CatalogueLoader.h"
#include "cli/CatalogueSource.h"
#include "cli/CommandLine.h"
#include "cli/CountedCalls.h"
#include "cli/DeviceFilter.h"
#include "cli/DeviceListing.h"
#include "cli/StandardStreams.h"
#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "text/DisplayText.h"
#include "text/ErrorBoxMessage.h"

namespace {

constexpr int ExitListed = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// A filter kept nothing, or --serial has no serial number to give.
constexpr int ExitNotFound = 3;

constexpr char Prefix[] = "tarnwick-list: ";

void Say(const std::string& message) { WriteStandardError(Prefix + message + "\n"); }

// A failure of the device library, told with the window's error box text.
class LibraryFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Binds the library, scans through a counting table, and gives the listed
// devices with the number of calls made.
std::vector<TListedDevice> Scan(const TListOptions& options,
                                const std::filesystem::path& programFolder,
                                const TProductCatalogue& catalogue) {
    OSTRELLibrary library(programFolder);
    std::filesystem::path libraryFile;
    try {
        library.Functions();
        libraryFile = library.File();
    } catch (const std::exception& error) {
        throw LibraryFailure(ErrorBoxMessage(error.what()));
    }
    if (options.Verbose) Say("device library " + DisplayText(PathText(libraryFile)));
    std::uint64_t calls = 0;
    OSTRELLibrary counted(CountedCalls(library.Functions(), calls));
    TDeviceTable table;
    DeviceListing listing;
    DeviceScanner scanner(counted, catalogue, table, listing);
    if (options.Redetect) {
        scanner.RedetectDevices();
    } else {
        scanner.ScanDevices();
    }
    if (options.Verbose) Say(std::to_string(calls) + " library calls");
    return listing.Devices();
}

int List(const TListOptions& options, const std::filesystem::path& programFolder) {
    TProductCatalogue catalogue;
    const TCatalogueSource source = ReadCatalogue(options.CatalogueFile, programFolder, catalogue);
    if (!source.Found) Say("no catalogue at " + source.Name + "; devices are not named");
    if (options.Verbose) {
        const std::size_t entries = catalogue.size();
        Say("catalogue " + source.Name + ", " + std::to_string(entries) +
            (entries == 1 ? " entry" : " entries"));
    }
    std::vector<TListedDevice> devices;
    try {
        devices = Scan(options, programFolder, catalogue);
    } catch (const LibraryFailure& error) {
        Say(DisplayText(error.what()));
        return ExitFailed;
    }

    const DeviceFilter filter(options.Slots, options.Pids);
    std::erase_if(devices,
                  [&](const TListedDevice& device) { return !filter.Keeps(device.Entry); });
    int status = ExitListed;
    if (filter.Given() && devices.empty()) {
        Say("no device matches --slot and --pid");
        status = ExitNotFound;
    }
    if (options.Json) {
        WriteStandardOutput(JsonListing(devices, catalogue));
    } else if (!options.Serial) {
        WriteStandardOutput(PlainListing(devices));
    } else {
        std::string serials;
        for (const TListedDevice& device : devices) {
            if (const std::optional<std::string> digits = SerialDigits(device.Line)) {
                serials += *digits + "\n";
            } else {
                Say("no serial number for device #" + std::to_string(device.Entry.DeviceIndex) +
                    ": " + MissingSerialReason(device.Line));
                status = ExitNotFound;
            }
        }
        WriteStandardOutput(serials);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareStandardStreams();
    try {
        const TCommand command = ParseCommandLine(CommandLineArguments(argc, argv));
        switch (command.Action) {
            case TCommandAction::Help:
            case TCommandAction::Version:
                WriteStandardOutput(command.Text);
                return ExitListed;
            case TCommandAction::UsageError:
                WriteStandardError(command.Text);
                return ExitUsage;
            case TCommandAction::List:
                break;
        }
        return List(command.Options, ProgramFolder());
    } catch (const BrokenPipe&) {
        // The reader took what it wanted, as `head` does; nothing is wrong.
        return ExitListed;
    } catch (const std::exception& error) {
        Say(error.what());
        return ExitFailed;
    }
}

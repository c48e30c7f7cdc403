// SPDX-License-Identifier: MIT
// tarnwick-list: the window's device lines on standard output, for scripts and
// stations without a display. It loads the catalogue and scans (or redetects
// and scans) exactly as the window does at its start, prints the devices that
// the filters keep, and ends.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/CatalogueSource.h"
#include "cli/CommandLine.h"
#include "cli/DeviceFilter.h"
#include "cli/DeviceListing.h"
#include "cli/LibraryScan.h"
#include "cli/StandardStreams.h"
#include "text/DisplayText.h"

namespace {

constexpr int ExitListed = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// A slot asked for is empty, a filter kept nothing, or --serial has no serial
// number to give.
constexpr int ExitNotFound = 3;
// The device library did not answer within --timeout.
constexpr int ExitTimedOut = 4;

// The slots asked for in which the scan found no device, each once, in the
// order given.
std::vector<int> EmptySlots(const std::vector<int>& slots,
                            const std::vector<TListedDevice>& devices) {
    std::vector<int> empty;
    for (const int slot : slots) {
        const bool found = std::any_of(devices.begin(), devices.end(), [&](const auto& device) {
            return device.Entry.DeviceIndex == slot;
        });
        if (!found && std::find(empty.begin(), empty.end(), slot) == empty.end()) {
            empty.push_back(slot);
        }
    }
    return empty;
}

int List(const TListOptions& options, const std::filesystem::path& programFolder) {
    TProductCatalogue catalogue;
    const TCatalogueSource source = ReadCatalogue(options.CatalogueFile, programFolder, catalogue);
    if (!source.Found) {
        Say("no catalogue at " + source.Name + "; devices are not named");
    } else if (options.CatalogueFile && catalogue.empty()) {
        Say("the catalogue " + source.Name + " holds no entry; devices are not named");
    }
    if (options.Verbose) {
        const std::size_t entries = catalogue.size();
        Say("catalogue " + source.Name + ", " + std::to_string(entries) +
            (entries == 1 ? " entry" : " entries"));
    }
    std::vector<TListedDevice> devices;
    try {
        devices = ScanLibrary(options, programFolder, catalogue, ExitTimedOut);
    } catch (const LibraryFailure& error) {
        Say(DisplayText(error.what()));
        return ExitFailed;
    }

    int status = ExitListed;
    const std::vector<int> emptySlots = EmptySlots(options.Slots, devices);
    for (const int slot : emptySlots) {
        Say("no device in slot " + std::to_string(slot));
        status = ExitNotFound;
    }
    const DeviceFilter filter(options.Slots, options.Pids);
    std::erase_if(devices,
                  [&](const TListedDevice& device) { return !filter.Keeps(device.Entry); });
    if (filter.Given() && devices.empty() && emptySlots.empty()) {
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

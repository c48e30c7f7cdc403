// SPDX-License-Identifier: MIT
// tarnwick-list: the window's device lines on standard output, for scripts and
// stations without a display. It loads the catalogue and scans (or redetects
// and scans) exactly as the window does at its start, prints, and ends.
#include <exception>
#include <filesystem>
#include <string>

#include "catalogue/CatalogueLoader.h"
#include "cli/CommandLine.h"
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

int List(const TListOptions& options, const std::filesystem::path& programFolder) {
    TProductCatalogue catalogue;
    OSTRELLibrary library(programFolder);
    TDeviceTable table;
    DeviceListing listing;
    DeviceScanner scanner(library, catalogue, table, listing);
    try {
        if (!options.CatalogueFile) {
            LoadProductCatalogue(programFolder, catalogue);
        } else if (!LoadProductCatalogueFile(PathFromArgument(*options.CatalogueFile), catalogue)) {
            WriteStandardError("tarnwick-list: cannot read the catalogue file \"" +
                               DisplayText(*options.CatalogueFile) +
                               "\"; no device is named from it\n");
        }
        if (options.Redetect) {
            scanner.RedetectDevices();
        } else {
            scanner.ScanDevices();
        }
    } catch (const std::exception& error) {
        // What the window's error box would show, the loader's reason included.
        WriteStandardError(DisplayText(ErrorBoxMessage(error.what())) + "\n");
        return ExitFailed;
    }
    WriteStandardOutput(options.Json ? JsonListing(listing.Devices(), catalogue)
                                     : PlainListing(listing.Devices()));
    return ExitListed;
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
        WriteStandardError(std::string("tarnwick-list: ") + error.what() + "\n");
        return ExitFailed;
    }
}

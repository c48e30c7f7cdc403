// SPDX-License-Identifier: MIT
// The options through CLI11, which also writes the usage text.
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

namespace {

constexpr char ProgramName[] = "tarnwick-list";

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommand command;
    TListOptions& options = command.Options;
    std::string catalogueFile;

    // Texts broken by hand: this CLI11 does not wrap them.
    CLI::App app(
        "Lists the USB devices that the device library OSTREL serves, one device line\n"
        "per line, exactly as the Tarnwick window shows them.\n",
        ProgramName);
    app.get_formatter()->column_width(20);
    app.set_help_flag("-h,--help", "Print this usage and exit");
    app.add_flag("--json", options.Json,
                 "Print one JSON document instead: an object whose \"devices\"\n"
                 "array holds per device slot, pid, pid_hex, kind, name,\n"
                 "serial, serial_error and line");
    app.add_flag("--redetect", options.Redetect,
                 "Make the library forget its devices and look for them\n"
                 "again first, as the window's \"&Redetect\" does");
    CLI::Option* catalogue = app.add_option("--catalogue", catalogueFile,
                                            "Read the product catalogue from FILE instead of\n"
                                            "\"Tarnwick PID.ini\" in the program's folder")
                                 ->type_name("FILE");
    app.set_version_flag("--version", std::string(ProgramName) + " " + TARNWICK_VERSION,
                         "Print the name and version and exit");
    app.footer(
        "The device library is loaded from the program's folder first, then from\n"
        "wherever the system's loader looks, never from the current folder. It is\n"
        "asked exactly what the window's device scan asks it (with --redetect, what\n"
        "its redetection asks, then the scan's calls). tarnwick-list never sends the\n"
        "window's configuration byte read, GenericVendorRead.\n"
        "\n"
        "Exit status: 0 when the list was written (also when there is no device),\n"
        "1 when the device library cannot be used or the list cannot be written,\n"
        "2 for a wrong command line.");

    // CLI11 takes a C-style argument vector, the program's name first.
    std::vector<const char*> argv{ProgramName};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        command.Action = TCommandAction::Help;
        command.Text = app.help();
        return command;
    } catch (const CLI::CallForVersion& version) {
        command.Action = TCommandAction::Version;
        command.Text = std::string(version.what()) + "\n";
        return command;
    } catch (const CLI::ParseError& error) {
        command.Action = TCommandAction::UsageError;
        command.Text = std::string(ProgramName) + ": " + error.what() + "\n\n" + app.help();
        return command;
    }
    if (catalogue->count() > 0) options.CatalogueFile = catalogueFile;
    return command;
}

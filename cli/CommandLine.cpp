// SPDX-License-Identifier: MIT
// The options through CLI11, which also writes the usage text.
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>

namespace {

constexpr char ProgramName[] = "tarnwick-list";

// 1 to 8 hexadecimal digits, either case, nothing else: the form the device
// lines and the JSON's pid_hex show.
std::string ParseProductID(const std::string& text, std::uint32_t& pid) {
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        return "not 1 to 8 hexadecimal digits: " + text;
    }
    pid = static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    return "";
}

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommand command;
    TListOptions& options = command.Options;
    std::string catalogueFile;
    std::vector<std::string> pids;

    // Texts broken by hand: this CLI11 does not wrap them.
    CLI::App app(
        "Lists the USB devices that the device library OSTREL serves, one device line\n"
        "per line, exactly as the Tarnwick window shows them.\n",
        ProgramName);
    app.get_formatter()->column_width(20);
    app.set_help_flag("-h,--help", "Print this usage and exit");
    app.add_flag("-j,--json", options.Json,
                 "Print one JSON document instead: an object with \"format\"\n"
                 "(1) and a \"devices\" array that holds per device slot,\n"
                 "pid, pid_hex, kind, name, serial, serial_error and line");
    app.add_flag("--serial", options.Serial,
                 "Print each device's serial number alone instead, as 16\n"
                 "hexadecimal digits; a device without one prints nothing\n"
                 "and makes the exit status 3");
    app.add_option("--slot", options.Slots,
                   "Keep only the device in slot N (0 to 31); may be given\n"
                   "more than once")
        ->type_name("N")
        ->check(CLI::Range(0, 31).description(""))
        ->allow_extra_args(false)
        ->take_all();
    app.add_option("--pid", pids,
                   "Keep only devices whose product ID matches HEX as the\n"
                   "catalogue matches it (bits 0 to 14); may be given more\n"
                   "than once")
        ->type_name("HEX")
        ->check([](const std::string& text) {
            std::uint32_t ignored = 0;
            return ParseProductID(text, ignored);
        })
        ->allow_extra_args(false)
        ->take_all();
    app.add_flag("--redetect", options.Redetect,
                 "Make the library forget its devices and look for them\n"
                 "again first, as the window's \"Redetect\" does");
    CLI::Option* catalogue = app.add_option("--catalogue", catalogueFile,
                                            "Read the product catalogue from FILE (- for standard\n"
                                            "input) instead of \"Tarnwick PID.ini\" in the\n"
                                            "program's folder")
                                 ->type_name("FILE");
    app.add_flag("-v,--verbose", options.Verbose,
                 "Tell on standard error which library and catalogue were\n"
                 "used, and how many library calls were made");
    app.set_version_flag("-V,--version", std::string(ProgramName) + " " + TARNWICK_VERSION,
                         "Print the name and version and exit");
    app.footer(
        "The device library is loaded from the program's folder first, then from\n"
        "wherever the system's loader looks, never from the current folder. It is\n"
        "asked exactly what the window's device scan asks it (with --redetect, what\n"
        "its redetection asks, then the scan's calls), whatever --slot and --pid\n"
        "keep. tarnwick-list never sends the window's configuration byte read,\n"
        "GenericVendorRead.\n"
        "\n"
        "Exit status: 0 when the list was written (also when there is no device),\n"
        "1 when the catalogue given or the device library cannot be used or the\n"
        "list cannot be written, 2 for a wrong command line, 3 when --slot or --pid\n"
        "kept no device or --serial found a kept device without a serial number.");

    // CLI11 takes a C-style argument vector, the program's name first.
    std::vector<const char*> argv{ProgramName};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        if (options.Json && options.Serial) throw CLI::ExcludesError("--serial", "--json");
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
    for (const std::string& text : pids) {
        ParseProductID(text, options.Pids.emplace_back());
    }
    return command;
}

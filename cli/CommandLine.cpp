// SPDX-License-Identifier: MIT
// The options through CLI11, which also writes the usage text. CLI11 takes
// every value as text; this file checks it and says what is wrong in its own
// words, one line, as GNU tools do.
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <stdexcept>

namespace {

constexpr char ProgramName[] = "tarnwick-list";
constexpr int MaxTimeout = 24 * 60 * 60;

// What is wrong with the command line, in a line of its own.
class UsageProblem : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Decimal digits alone, leading zeros allowed, from `low` to `high`; never
// octal or hexadecimal, as a script that pads numbers with zeros expects.
std::optional<int> ParseDecimal(const std::string& text, int low, int high) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::size_t first = text.find_first_not_of('0');
    const std::string digits = first == std::string::npos ? "0" : text.substr(first);
    if (digits.size() > 9) return std::nullopt;
    const int value = std::stoi(digits);
    if (value < low || value > high) return std::nullopt;
    return value;
}

// 1 to 8 hexadecimal digits, either case, nothing else: the form the device
// lines and the JSON's pid_hex show.
std::uint32_t ParseProductID(const std::string& text) {
    if (text.empty() || text.size() > 8 ||
        text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
        throw UsageProblem("--pid takes 1 to 8 hexadecimal digits, not " + Quoted(text));
    }
    return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
}

// The value of an option that may be given once, if given.
std::optional<std::string> OnlyValue(const CLI::Option& option, const std::string& value) {
    if (option.count() > 1) throw UsageProblem(option.get_name() + " may be given only once");
    if (option.count() == 0) return std::nullopt;
    return value;
}

// What CLI11 left over: an option it does not know, or an argument that no
// option takes; after "--" every word is an argument.
void RefuseLeftOver(const std::vector<std::string>& left) {
    bool options = true;
    for (const std::string& word : left) {
        if (options && word == "--") {
            options = false;
        } else if (options && word.size() > 1 && word[0] == '-') {
            throw UsageProblem("unknown option " + Quoted(word.substr(0, word.find('='))));
        } else {
            throw UsageProblem("unexpected argument " + Quoted(word));
        }
    }
}

// The flag that was given a value (--json=x), for a value that CLI11 cannot
// take as yes or no.
std::string FlagGivenAValue(const CLI::App& app, const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        const std::size_t equals = argument.find('=');
        if (argument.rfind("--", 0) != 0 || equals == std::string::npos) continue;
        const std::string name = argument.substr(0, equals);
        const CLI::Option* option = app.get_option_no_throw(name);
        if (option != nullptr && option->get_items_expected_max() == 0) return name;
    }
    return "an option";
}

TCommand UsageError(const std::string& problem) {
    return {TCommandAction::UsageError,
            {},
            std::string(ProgramName) + ": " + problem + "\nTry '" + ProgramName + " --help'.\n"};
}

}  // namespace

TCommand ParseCommandLine(const std::vector<std::string>& arguments) {
    TCommand command;
    TListOptions& options = command.Options;
    std::string catalogue;
    std::vector<std::string> slots;
    std::vector<std::string> pids;
    std::string timeout;
    const std::string version = std::string(ProgramName) + " " + TARNWICK_VERSION + "\n";

    // Texts broken by hand: this CLI11 does not wrap them.
    CLI::App app(
        "Lists the USB devices that the device library OSTREL serves, one device line\n"
        "per line, exactly as the Tarnwick window shows them.\n",
        ProgramName);
    app.get_formatter()->column_width(20);
    // Left over arguments are told below, in this program's words.
    app.allow_extras();
    // Help and version act as soon as they are read, so the first one wins.
    app.set_help_flag();
    app.add_flag_callback(
           "-h,--help", [] { throw CLI::CallForHelp(); }, "Print this usage and exit")
        ->trigger_on_parse();
    app.add_flag("-j,--json", options.Json,
                 "Print one JSON document instead: an object with \"format\"\n"
                 "(1) and a \"devices\" array that holds per device slot,\n"
                 "pid, pid_hex, kind, name, serial, serial_error and line");
    app.add_flag("--serial", options.Serial,
                 "Print each device's serial number alone instead, as 16\n"
                 "hexadecimal digits; a device without one prints nothing\n"
                 "and makes the exit status 3");
    app.add_option("--slot", slots,
                   "Keep only the device in slot N (0 to 31, decimal); may be\n"
                   "given more than once; a slot without a device makes the\n"
                   "exit status 3")
        ->type_name("N")
        ->allow_extra_args(false)
        ->take_all();
    app.add_option("--pid", pids,
                   "Keep only devices whose product ID matches HEX as the\n"
                   "catalogue matches it (bits 0 to 14); may be given more\n"
                   "than once")
        ->type_name("HEX")
        ->allow_extra_args(false)
        ->take_all();
    app.add_flag("--redetect", options.Redetect,
                 "Make the library forget its devices and look for them\n"
                 "again first, as the window's \"Redetect\" does");
    // Each given once: the last value is kept, and a repeat is told below.
    const CLI::Option& catalogueOption =
        *app.add_option("--catalogue", catalogue,
                        "Read the product catalogue from FILE (- for standard\n"
                        "input) instead of \"Tarnwick PID.ini\" in the\n"
                        "program's folder")
             ->type_name("FILE")
             ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    const CLI::Option& timeoutOption =
        *app.add_option("--timeout", timeout,
                        "Give the device library at most SECONDS (1 to 86400) to\n"
                        "answer; past them, name the call it was in and exit\n"
                        "with status 4")
             ->type_name("SECONDS")
             ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("-v,--verbose", options.Verbose,
                 "Tell on standard error which library and catalogue were\n"
                 "used, and how many library calls were made");
    app.add_flag_callback(
           "-V,--version", [&] { throw CLI::CallForVersion(version, 0); },
           "Print the name and version and exit")
        ->trigger_on_parse();
    app.footer(
        "The device library is loaded from the program's folder first, then from\n"
        "wherever the system's loader looks, never from the current folder. It is\n"
        "asked exactly what the window's device scan asks it (with --redetect, what\n"
        "its redetection asks, then the scan's calls), whatever --slot and --pid\n"
        "keep. tarnwick-list never sends the window's configuration byte read,\n"
        "GenericVendorRead.\n"
        "\n"
        "Exit status: 0 when the list was written (also when there is no device),\n"
        "1 when the catalogue given, the device library or the program's own folder\n"
        "cannot be used or the list cannot be written, 2 for a wrong command line,\n"
        "3 when a --slot has no device, --slot or --pid kept no device, or --serial\n"
        "found a kept device without a serial number, 4 when the device library did\n"
        "not answer within --timeout.");

    // CLI11 takes a C-style argument vector, the program's name first.
    std::vector<const char*> argv{ProgramName};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    try {
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::ArgumentMismatch&) {
            // Raised only when the arguments end before an option's value.
            const std::string& last = arguments.back();
            throw UsageProblem(last.substr(0, last.find('=')) + " needs a value");
        } catch (const CLI::ConversionError&) {
            throw UsageProblem(FlagGivenAValue(app, arguments) + " takes no value");
        }
        RefuseLeftOver(app.remaining());
        if (options.Json && options.Serial) {
            throw UsageProblem("--json and --serial cannot be used together");
        }
        for (const std::string& text : slots) {
            const std::optional<int> slot = ParseDecimal(text, 0, 31);
            if (!slot) {
                throw UsageProblem(
                    "--slot takes a slot number from 0 to 31 in decimal digits, not " +
                    Quoted(text));
            }
            options.Slots.push_back(*slot);
        }
        for (const std::string& text : pids) options.Pids.push_back(ParseProductID(text));
        options.CatalogueFile = OnlyValue(catalogueOption, catalogue);
        if (const std::optional<std::string> text = OnlyValue(timeoutOption, timeout)) {
            const std::optional<int> seconds = ParseDecimal(*text, 1, MaxTimeout);
            if (!seconds) {
                throw UsageProblem("--timeout takes a whole number of seconds from 1 to " +
                                   std::to_string(MaxTimeout) + ", not " + Quoted(*text));
            }
            options.Timeout = std::chrono::seconds(*seconds);
        }
    } catch (const CLI::CallForHelp&) {
        command.Action = TCommandAction::Help;
        command.Text = app.help();
    } catch (const CLI::CallForVersion&) {
        command.Action = TCommandAction::Version;
        command.Text = version;
    } catch (const UsageProblem& problem) {
        command = UsageError(problem.what());
    } catch (const CLI::ParseError& error) {
        // None is known to reach here; said as CLI11 words it, rather than lost.
        command = UsageError(error.what());
    }
    return command;
}

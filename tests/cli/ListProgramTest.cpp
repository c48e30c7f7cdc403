// SPDX-License-Identifier: MIT
// The real tarnwick-list on the stand-in library: its lines, its JSON and its
// serial numbers, the filters, the library's calls, the catalogue's sources
// and failures, the names through the window's text rule, and every exit
// status with its message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>

#include "catalogue/CatalogueLoader.h"
#include "devices/OSTRELLibrary.h"
#include "tests/Fixtures.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"
#include "tests/cli/ProgramRun.h"
#include "text/DisplayText.h"
#include "text/ErrorBoxMessage.h"

namespace {

using Lines = std::vector<std::string>;
using Json = nlohmann::json;

// Fixed at build time by a macro. Tests that need the program to stand beside other files than its
// own copy it elsewhere and pass the copy to Run, so the built one and its folder stay untouched.
const std::filesystem::path Program = TARNWICK_TEST_LIST_PROGRAM;

// The calls of a redetection before its scan.
Lines RedetectionCalls() {
    // One clear, then one query for each slot from 0 to 31: 33 lines, the last "QueryDeviceInfo 31
    // 260". Tests compare whole lists, so the order counts as much as the content.
    Lines calls{"ClearDevices"};
    for (int slot = 0; slot < 32; ++slot)
        calls.push_back("QueryDeviceInfo " + std::to_string(slot) + " 260");
    return calls;
}

// Takes the first list by value, so it can grow here while the caller's own list stays as it was;
// that also lets tests pass a braced list such as {"--json"}.
Lines Joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A path that the program wrote in a message: UTF-8 on Windows, bytes elsewhere.
std::filesystem::path PathFromUtf8(const std::string& text) {
    // A path built from char8_t text is read as UTF-8 on every platform. Built from the plain
    // std::string, it would be read in the narrow code page on Windows, and letters outside ASCII
    // could change.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A run that printed nothing, ended with `exitCode` and said only `errors`.
void ExpectFailure(const ProgramRun& run, int exitCode, const std::string& errors) {
    // Whole texts are compared, so a stray warning or a partly printed list fails too. These are
    // EXPECTs and not ASSERTs: all three differences show in one run.
    EXPECT_EQ(run.ExitCode, exitCode);
    EXPECT_EQ(run.Output, "");
    EXPECT_EQ(run.Errors, errors);
}

// Runs the program as a child process and steers it through environment variables and files. Each
// test has a fixture object of its own, thus a fresh folder, call log and run counter. The log's
// path stays the same within a test, so the calls of several runs add up there, and the tests
// compare it with the sum of their runs.
class ListProgram : public ::testing::Test {
  protected:
    // The environment belongs to the test process and outlives a fixture object. Without these two
    // removals, a devices file or a delay set by one test would still hold in the next one run by
    // the same process. With no devices file named, the tests expect the demo set.
    void SetUp() override {
        SetEnvironment("OSTREL_SIM_LOG", log_.string());
        UnsetEnvironment("OSTREL_SIM_DEVICES");
        UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    }

    // Each line gives a slot, a product ID in hexadecimal and a serial number: "0 8002 1" shows as
    // device #0 with the serial number 0000 0000 0000 0001. An empty text means no device at all.
    // The setting holds for the later runs of the test, until it is called again or the variable
    // is removed.
    void ServeDevices(const std::string& devicesFile) {
        SetEnvironment("OSTREL_SIM_DEVICES", folder_.Write("devices", devicesFile).string());
    }

    // Besides the built program, `program` may be a copy of it or a tool that starts it, such as
    // bash, setpriv or unshare; `arguments` then carries the tool's own options and the path of
    // the real program.
    ProgramRun Run(const Lines& arguments, OutputTo output = OutputTo::File,
                   const std::filesystem::path& program = Program,
                   const std::filesystem::path& input = {}) {
        // The counter moves on with each run, giving run0, run1 and so on, so the files of one run
        // do not mix with those of another in the same test.
        const std::filesystem::path scratch = folder_.Path() / ("run" + std::to_string(runs_++));
        std::filesystem::create_directory(scratch);
        return RunProgram(program, arguments, scratch, output, input);
    }

    // The program alone in a folder of its own, with `library` beside it if given.
    std::filesystem::path CopyProgram(const std::filesystem::path& library = {}) {
        // The folder's name is fixed, and copy_file throws when its target exists, so a test can
        // call this once. A test that needs several copies makes a temporary folder for each
        // instead.
        const std::filesystem::path copy = folder_.Path() / "program";
        std::filesystem::create_directory(copy);
        std::filesystem::copy_file(Program, copy / Program.filename());
        if (!library.empty()) std::filesystem::copy_file(library, copy / OSTRELLibraryFileName);
        return copy / Program.filename();
    }

    // Reads the log anew each time, and so returns the calls of all runs so far in this test. To
    // get the calls of one run, subtract the count from before it, as the --verbose test does.
    Lines Calls() const { return ReadLines(log_); }

    TempFolder folder_;

  private:
    // Built from folder_, which must stay declared above it: members are initialized in the order
    // of their declaration, whatever their access section.
    std::filesystem::path log_ = folder_.Path() / "calls.log";
    int runs_ = 0;
};

TEST_F(ListProgram, PrintsTheDemoSetsLinesWithTheScansCallsAlone) {
    const ProgramRun run = Run({});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output.back(), '\n');
    EXPECT_EQ(SplitLines(run.Output), DemoSetLines);
    EXPECT_EQ(run.Errors, "");
    // No GenericVendorRead: that read is the window's idle step.
    EXPECT_EQ(Calls(), DemoSetScanCalls);
}

// What one object of the JSON array must hold. The product ID stands there as a number and as text
// with at least four digits, so 0x04D2 is "04D2" and 0x1ABCD keeps all five. SerialError tells a
// serial number whose reading failed, as in slot 5, from one that is null for another reason, as
// in slots 2 and 3.
struct DemoDevice {
    int Slot;
    std::uint32_t Pid;
    const char* PidHex;
    const char* Kind;
    const char* Name;    // nullptr for null
    const char* Serial;  // nullptr for null
    bool SerialError;
};

TEST_F(ListProgram, GivesTheDemoSetAsJson) {
    // Ordered by slot, and in step with DemoSetLines: the loop below uses one index for both, so a
    // device added to the demo set needs its row at the same position here.
    const std::vector<DemoDevice> expected = {
        {0, 0x8002, "8002", "named", "Relay Card", "0000001F2A3B4C5D", false},
        {2, 0x1ABCD, "1ABCD", "unlisted", nullptr, nullptr, false},
        {3, 0x8613, "8613", "blank", nullptr, nullptr, false},
        {4, 0x0000, "0000", "unlisted", nullptr, nullptr, false},
        {5, 0x8002, "8002", "named", "Relay Card", nullptr, true},
        {9, 0x0613, "0613", "unlisted", nullptr, nullptr, false},
        {17, 0x8001, "8001", "named", "Sample Meter B", "FEDCBA9876543210", false},
        {31, 0x04D2, "04D2", "unlisted", nullptr, nullptr, false},
    };
    const ProgramRun run = Run({"--json"});
    // Stops the test here on failure, since Json::parse would throw on an output that is not JSON
    // and hide the program's own message.
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const Json document = Json::parse(run.Output);
    // The number of keys is checked here and for each device below, so a new key in the output
    // fails the test until it is added here. Consumers of the JSON see such a change, which is why
    // it should not slip through.
    EXPECT_EQ(document.size(), 2u) << run.Output;
    EXPECT_EQ(document.at("format"), 1);
    const Json& devices = document.at("devices");
    ASSERT_EQ(devices.size(), expected.size()) << run.Output;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("device " + std::to_string(i));
        const DemoDevice& want = expected[i];
        const Json& device = devices[i];
        EXPECT_EQ(device.size(), 8u) << device.dump();
        EXPECT_EQ(device.at("slot"), want.Slot);
        EXPECT_EQ(device.at("pid"), want.Pid);
        EXPECT_EQ(device.at("pid_hex"), want.PidHex);
        EXPECT_EQ(device.at("kind"), want.Kind);
        // Both branches must be Json values: a null pointer here means JSON null, and a JSON
        // string cannot be built from a null pointer.
        EXPECT_EQ(device.at("name"), want.Name ? Json(want.Name) : Json(nullptr));
        EXPECT_EQ(device.at("serial"), want.Serial ? Json(want.Serial) : Json(nullptr));
        EXPECT_EQ(device.at("serial_error"), want.SerialError);
        EXPECT_EQ(device.at("line"), DemoSetLines[i]);
    }
    EXPECT_EQ(Calls(), DemoSetScanCalls);
}

TEST_F(ListProgram, RedetectsBeforeTheScan) {
    const ProgramRun run = Run({"--redetect"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(SplitLines(run.Output), DemoSetLines);
    EXPECT_EQ(run.Errors, "");
    // The order matters: the clear and the 32 slot queries come first, and the full scan follows
    // them unchanged.
    EXPECT_EQ(Calls(), Joined(RedetectionCalls(), DemoSetScanCalls));
}

TEST_F(ListProgram, WithoutADevicePrintsNothingOrAnEmptyArray) {
    ServeDevices("");
    const ProgramRun plain = Run({});
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Output, "");
    const ProgramRun json = Run({"--json"});
    EXPECT_EQ(json.ExitCode, 0);
    // Both sides are parsed, so spaces, line breaks and the order of the keys do not count.
    EXPECT_EQ(Json::parse(json.Output), Json::parse(R"({"format": 1, "devices": []})"));
    EXPECT_EQ(plain.Errors + json.Errors, "");
    // One line for each of the two runs. A count of zero ends the scan, as no slot is queried
    // after it.
    EXPECT_EQ(Calls(), Lines(2, "GetDevices -> 00000000"));
}

// Windows-1252 and UTF-8 names with bytes 0x80 to 0x9F, and every byte from
// 0x80 up, from a catalogue whose file name is outside any ANSI code page.
TEST_F(ListProgram, NamesComeOutInTheWindowsText) {
    std::string everyHighByte;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end. The name gets 128 bytes, which do not form valid UTF-8 as a whole.
    for (int byte = 0x80; byte <= 0xFF; ++byte) everyHighByte += static_cast<char>(byte);
    const std::string utf8Name = "Z\xC3\xA4hler \xE2\x80\x94 \xE2\x82\xAC";  // Zähler — €
    const std::filesystem::path catalogue =
        folder_.Path() / std::filesystem::path(u8"Katalog Ω.ini");
    // Binary mode keeps the bytes and line ends as written. The stream is a temporary, so it is
    // closed at the end of this statement and the file is complete before the program opens it.
    std::ofstream(catalogue, std::ios::binary)
        << "[8001]\nNom=Z\xE4hler \x80\x8A\x9F\n[8002]\nNom=" << utf8Name
        << "\n[8003]\nNom=" << everyHighByte << "\n";
    ServeDevices("0 8001 1\n1 8002 2\n2 8003 3\n");
    // The first name is Windows-1252: its bytes E4, 80, 8A and 9F become ä, €, Š and Ÿ in UTF-8.
    // The second is UTF-8 already and must come through unchanged. For the third, the expected
    // text comes from DisplayText itself, which ties the program to the same rule as the window.
    const std::vector<std::string> names = {
        "Z\xC3\xA4hler \xE2\x82\xAC\xC5\xA0\xC5\xB8",  // Zähler €ŠŸ
        utf8Name,
        DisplayText(everyHighByte),
    };
    const std::vector<std::string> serials = {"0000 0000 0000 0001", "0000 0000 0000 0002",
                                              "0000 0000 0000 0003"};
    Lines lines;
    for (std::size_t i = 0; i < names.size(); ++i) {
        lines.push_back(names[i] + " (Device #" + std::to_string(i) + "/SN: " + serials[i] + ")");
    }
    // The argument is handed over as UTF-8 bytes. On Windows, string() would convert the path to
    // the narrow code page, which may lack the Greek letter.
    const std::string file = reinterpret_cast<const char*>(catalogue.u8string().c_str());

    const ProgramRun plain = Run({"--catalogue", file});
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Errors, "");
    EXPECT_EQ(SplitLines(plain.Output), lines);

    const ProgramRun json = Run({"--json", "--catalogue", file});
    ASSERT_EQ(json.ExitCode, 0) << json.Errors;
    const Json devices = Json::parse(json.Output).at("devices");
    ASSERT_EQ(devices.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(devices[i].at("name"), names[i]);
        EXPECT_EQ(devices[i].at("line"), lines[i]);
    }
}

// Names with control characters, which a terminal would take as commands.
TEST_F(ListProgram, ControlCharactersInNamesReachNoTerminal) {
    const std::string name = "Red\x1B[31m Card\x7F\x01\tEnd";
    const std::string catalogue =
        folder_.Write("catalogue.ini", "[8002]\nNom=" + name + "\n").string();
    ServeDevices("0 8002 1\n");
    const ProgramRun plain = Run({"--catalogue", catalogue});
    EXPECT_EQ(plain.ExitCode, 0);
    const std::string replacement = "\xEF\xBF\xBD";
    // Four characters are replaced, one for one: escape, delete, 0x01 and the tab. The "[31m"
    // after the escape is ordinary text and stays, harmless without the character before it.
    EXPECT_EQ(plain.Output, "Red" + replacement + "[31m Card" + replacement + replacement +
                                replacement + "End (Device #0/SN: 0000 0000 0000 0001)\n");
    // JSON escapes them and keeps the name as it is.
    const ProgramRun json = Run({"--json", "--catalogue", catalogue});
    ASSERT_EQ(json.ExitCode, 0) << json.Errors;
    EXPECT_EQ(json.Output.find('\x1B'), std::string::npos);
    EXPECT_EQ(Json::parse(json.Output).at("devices")[0].at("name"), name);
}

// The demo set's lines that stand at these positions.
Lines DemoLines(const std::vector<std::size_t>& positions) {
    // Positions count lines and are not slot numbers: position 4 is the device in slot 5. A
    // position past the end throws through at() and fails the test.
    Lines lines;
    for (const std::size_t position : positions) lines.push_back(DemoSetLines.at(position));
    return lines;
}

TEST_F(ListProgram, FiltersKeepTheMatchingDevicesInEveryFormWithTheSameCalls) {
    struct Case {
        Lines Filters;
        Lines Kept;
    };
    // The demo set's slots: 0 8002, 2 1ABCD, 3 8613, 4 0000, 5 8002, 9 0613, 17 8001, 31 04D2.
    const std::vector<Case> cases = {
        {{"--slot", "0"}, DemoLines({0})},
        {{"--slot", "31", "--slot", "2"}, DemoLines({1, 7})},
        {{"--pid", "8002"}, DemoLines({0, 4})},
        // Bits 0 to 14, as the catalogue matches: 0001 keeps 8001, 8613 keeps 0613.
        {{"--pid", "0001"}, DemoLines({6})},
        {{"--pid", "8613"}, DemoLines({2, 5})},
        {{"--pid", "1abcd", "--pid", "4D2"}, DemoLines({1, 7})},
        // Both kinds: a device must match both.
        {{"--pid", "8002", "--slot", "5", "--slot", "9"}, DemoLines({4})},
        {{"--slot=4", "--slot=5", "--pid=0", "--pid=8002"}, DemoLines({3, 4})},
        // Slots are decimal, leading zeros or not, never octal.
        {{"--slot", "09", "--slot", "017"}, DemoLines({5, 6})},
        {{"--slot", "00", "--slot=0031"}, DemoLines({0, 7})},
        // Eight digits are the most a product ID takes.
        {{"--pid", "00008002"}, DemoLines({0, 4})},
    };
    std::size_t runs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Filters));
        const ProgramRun plain = Run(c.Filters);
        EXPECT_EQ(plain.ExitCode, 0);
        EXPECT_EQ(plain.Errors, "");
        EXPECT_EQ(SplitLines(plain.Output), c.Kept);

        const ProgramRun json = Run(Joined({"--json"}, c.Filters));
        ASSERT_EQ(json.ExitCode, 0) << json.Errors;
        Lines jsonLines;
        // The document needs a name of its own: looping directly over
        // Json::parse(...).at("devices") would leave the loop with a reference into a temporary
        // that may already be destroyed.
        const Json document = Json::parse(json.Output);
        for (const Json& device : document.at("devices")) jsonLines.push_back(device.at("line"));
        EXPECT_EQ(jsonLines, c.Kept);
        runs += 2;
    }
    // Filters choose what is printed, never what the library is asked.
    Lines calls;
    // Each case ran the program twice, as plain text and as JSON, and each run must have made the
    // full scan, even where the filter kept a single device.
    for (std::size_t run = 0; run < runs; ++run) calls = Joined(calls, DemoSetScanCalls);
    EXPECT_EQ(Calls(), calls);

    const ProgramRun redetected = Run({"--redetect", "--slot", "3"});
    EXPECT_EQ(SplitLines(redetected.Output), DemoLines({2}));
    EXPECT_EQ(Calls(), Joined(calls, Joined(RedetectionCalls(), DemoSetScanCalls)));
}

// What was found is printed still; each slot asked for that holds no device
// is named, and a filter that keeps nothing otherwise is told once.
TEST_F(ListProgram, ASlotWithoutADeviceOrAFilterThatKeepsNothingExitsWith3) {
    struct Case {
        Lines Arguments;
        Lines Kept;
        std::string Errors;
    };
    // The message for a filter that keeps nothing although no slot asked for is empty. It names
    // both options, whichever of them was given.
    const std::string noMatch = "tarnwick-list: no device matches --slot and --pid\n";
    const auto empty = [](int slot) {
        return "tarnwick-list: no device in slot " + std::to_string(slot) + "\n";
    };
    // Messages for empty slots come in the order asked, each slot once: 30, 0, 1, 30 gives one
    // line for 30 and one for 1. Slot 0 with product 0613 gives the general message, since that
    // slot does hold a device. Slot 1 with product 8002 gives only the slot's message, so the two
    // kinds are not told together.
    const std::vector<Case> cases = {
        {{"--slot", "1"}, {}, empty(1)},
        {{"--pid", "1234"}, {}, noMatch},
        {{"--slot", "0", "--pid", "0613"}, {}, noMatch},
        {{"--slot", "17", "--slot", "1"}, DemoLines({6}), empty(1)},
        {{"--slot", "30", "--slot", "0", "--slot", "1", "--slot", "30"},
         DemoLines({0}),
         empty(30) + empty(1)},
        {{"--slot", "1", "--pid", "8002"}, {}, empty(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        const ProgramRun plain = Run(c.Arguments);
        EXPECT_EQ(plain.ExitCode, 3);
        EXPECT_EQ(SplitLines(plain.Output), c.Kept);
        EXPECT_EQ(plain.Errors, c.Errors);
        const ProgramRun json = Run(Joined({"--json"}, c.Arguments));
        EXPECT_EQ(json.ExitCode, 3);
        // Even with status 3 the output must be a complete JSON document, whose array is empty
        // where nothing was kept; a script can parse it before it looks at the status.
        EXPECT_EQ(Json::parse(json.Output).at("devices").size(), c.Kept.size());
        EXPECT_EQ(json.Errors, c.Errors);
    }
    // A station's script: the serial number that was found, and the slot missed.
    const ProgramRun serial = Run({"--slot", "17", "--slot", "1", "--serial"});
    EXPECT_EQ(serial.ExitCode, 3);
    EXPECT_EQ(serial.Output, "FEDCBA9876543210\n");
    EXPECT_EQ(serial.Errors, empty(1));
    // No filter, no device: nothing to miss.
    ServeDevices("");
    EXPECT_EQ(Run({"--serial"}).ExitCode, 0);
}

TEST_F(ListProgram, SerialPrintsEachKeptSerialNumberAlone) {
    struct Case {
        Lines Arguments;
        std::string Output;
        int ExitCode;
        std::string Errors;
    };
    const std::string failed = "tarnwick-list: no serial number for device #5: reading it failed\n";
    const std::string blank =
        "tarnwick-list: no serial number for device #3: a blank device shows none\n";
    const auto unlisted = [](int slot) {
        return "tarnwick-list: no serial number for device #" + std::to_string(slot) +
               ": the catalogue does not name its product\n";
    };
    // A kept device without a serial number turns the status to 3 but does not hold back the
    // others: product 8002 is in slots 0 and 5, so the number of slot 0 is printed and slot 5 is
    // told as failed. With no filter, the eight devices give two numbers and six messages, the
    // messages in slot order.
    const std::vector<Case> cases = {
        {{"--slot", "0"}, "0000001F2A3B4C5D\n", 0, ""},
        {{"--slot", "17"}, "FEDCBA9876543210\n", 0, ""},
        {{"--slot", "5"}, "", 3, failed},
        {{"--slot", "3"}, "", 3, blank},
        {{"--slot", "2"}, "", 3, unlisted(2)},
        {{"--pid", "8002"}, "0000001F2A3B4C5D\n", 3, failed},
        {{},
         "0000001F2A3B4C5D\nFEDCBA9876543210\n",
         3,
         unlisted(2) + blank + unlisted(4) + failed + unlisted(9) + unlisted(31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        const ProgramRun run = Run(Joined({"--serial"}, c.Arguments));
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Output, c.Output);
        EXPECT_EQ(run.Errors, c.Errors);
    }
    // The smallest serial number keeps its sixteen digits.
    ServeDevices("7 8002 0\n");
    EXPECT_EQ(Run({"--serial"}).Output, "0000000000000000\n");
}

TEST_F(ListProgram, ACatalogueThatCannotBeReadFailsWithItsReason) {
    struct Case {
        const char* Name;
        std::filesystem::path File;
        std::errc Reason;
    };
    const std::filesystem::path folder = folder_.Path() / "a folder";
    std::filesystem::create_directory(folder);
    std::vector<Case> cases = {
        {"missing", folder_.Path() / "absent.ini", std::errc::no_such_file_or_directory},
        {"a folder", folder, std::errc::is_a_directory},
    };
    // A readable catalogue in itself, so that the failure can come from the missing access alone.
    // How the access is taken away differs by platform.
    const std::filesystem::path locked = folder_.Write("locked.ini", "[8002]\nNom=Locked\n");
#ifndef _WIN32
    std::filesystem::permissions(locked, std::filesystem::perms::none);
#else
    // Held open with no sharing: Windows then denies every other opening.
    const HANDLE held = CreateFileW(locked.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Closes the handle on every way out of the test, a failed ASSERT included, and not before the
    // loop below is done. As a local it goes before the fixture's folder_, so the file is no
    // longer held when that folder's destructor runs.
    const std::unique_ptr<void, decltype(&CloseHandle)> closeHeld(held, &CloseHandle);
#endif
    cases.push_back({"no permission", locked, std::errc::permission_denied});
    ServeDevices("0 8002 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The program's path comes first because setpriv takes the command to run after its own
        // options. The Windows branch drops it again, as Run starts the program directly there.
        Lines arguments = {Program.string(), "--catalogue", c.File.string()};
#ifndef _WIN32
        // Root reads any file unless it gives up the capabilities to do so.
        if (::geteuid() == 0) {
            // Put in front, these are options of setpriv and not of the program. Without them the
            // locked file would open for root, and the case would fail wherever the tests run as
            // root, as in many containers.
            arguments.insert(arguments.begin(),
                             {"--bounding-set", "-dac_override,-dac_read_search"});
        }
        const ProgramRun run = Run(arguments, OutputTo::File, "/usr/bin/setpriv");
#else
        arguments.erase(arguments.begin());
        const ProgramRun run = Run(arguments);
#endif
        ExpectFailure(run, 1,
                      "tarnwick-list: cannot read the catalogue " + c.File.string() + ": " +
                          std::make_error_code(c.Reason).message() + "\n");
    }
    // It failed before the library was bound.
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(ListProgram, ReadsTheCatalogueFromStandardInputAndFromPipes) {
    // Longer than a pipe holds, so that it is read in many pieces.
    const std::string comments(std::size_t{1} << 18, ';');
    // The long line of semicolons is a comment between the two entries. "Last" stands behind it,
    // so its name appears only if the reading went on to the very end instead of stopping after
    // the first piece.
    const std::filesystem::path catalogue = folder_.Write(
        "catalogue.ini", "[8002]\nNom=Piped Card\n" + comments + "\n[8001]\nNom=Last\n");
    ServeDevices("0 8002 1\n1 8001 2\n");
    const Lines named = {"Piped Card (Device #0/SN: 0000 0000 0000 0001)",
                         "Last (Device #1/SN: 0000 0000 0000 0002)"};
    // The -v is there for the entry count: two entries prove that both sections were read, and the
    // line shows that "-" is told as standard input.
    const ProgramRun input = Run({"--catalogue", "-", "-v"}, OutputTo::File, Program, catalogue);
    EXPECT_EQ(input.ExitCode, 0) << input.Errors;
    EXPECT_EQ(SplitLines(input.Output), named);
    EXPECT_EQ(SplitLines(input.Errors).at(0), "tarnwick-list: catalogue standard input, 2 entries");
#ifndef _WIN32
    const std::string file = catalogue.string();
    const std::string program = Program.string();
    // After "bash -c script", the next argument becomes $0, so "bash" fills that place, the
    // catalogue is $1 and the program $2. The second script uses process substitution, a feature
    // of bash that a plain sh need not have; there the catalogue is a path that names a pipe.
    for (const char* script :
         {R"(cat "$1" | "$2" --catalogue -)", R"("$2" --catalogue <(cat "$1"))"}) {
        SCOPED_TRACE(script);
        const ProgramRun run =
            Run({"-c", script, "bash", file, program}, OutputTo::File, "/bin/bash");
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(SplitLines(run.Output), named);
        EXPECT_EQ(run.Errors, "");
    }
#endif
}

TEST_F(ListProgram, AStandardInputThatCannotBeReadFailsWithItsReason) {
    struct Case {
        const char* Name;
        std::filesystem::path Input;
        std::string Reason;
    };
    // The reasons are built from the system's own error texts, not spelled out, because their
    // wording differs between platforms and C libraries.
    const std::vector<Case> cases = {
#ifdef _WIN32
        {"closed", ClosedInput, std::system_category().message(ERROR_INVALID_HANDLE)},
#else
        {"closed", ClosedInput, std::make_error_code(std::errc::bad_file_descriptor).message()},
        {"a folder", folder_.Path(), std::make_error_code(std::errc::is_a_directory).message()},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExpectFailure(
            Run({"--catalogue", "-"}, OutputTo::File, Program, c.Input), 1,
            "tarnwick-list: cannot read the catalogue from standard input: " + c.Reason + "\n");
    }
    EXPECT_EQ(Calls(), Lines{});
}

// Read, but no entry in it: the devices are listed unnamed, with one warning.
TEST_F(ListProgram, WarnsOnceWhenANamedCatalogueHoldsNoEntry) {
    // Catalogue is what the option is given, Shown what the warning calls it. They differ for "-"
    // alone, which is told as standard input.
    struct Case {
        const char* Name;
        std::string Catalogue;
        std::string Shown;
    };
    // The literal is split after \x7F because a hexadecimal escape takes every hex digit that
    // follows, and the E of "ELF" is one. "Nom=Card" stands under no section, so it makes no
    // entry.
    const char binary[] =
        "\x7F"
        "ELF\x02\x01\x00 not a catalogue\nNom=Card\n";
    // Length given explicitly: the text holds a zero byte, at which a conversion from the bare
    // array would end. One is taken off for the terminator of the literal.
    const std::string garbage =
        folder_.Write("garbage.ini", std::string(binary, sizeof binary - 1)).string();
    const std::string empty = folder_.Write("empty.ini", "").string();
    const std::vector<Case> cases = {
        {"garbage", garbage, garbage},
        {"an empty file", empty, empty},
        {"empty standard input", "-", "standard input"},
#ifndef _WIN32
        {"/dev/null", "/dev/null", "/dev/null"},
#endif
    };
    ServeDevices("0 8002 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramRun run = Run({"--catalogue", c.Catalogue});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Output, "Unknown PID [8002] (Device #0)\n");
        EXPECT_EQ(run.Errors, "tarnwick-list: the catalogue " + c.Shown +
                                  " holds no entry; devices are not named\n");
    }
    // The exit status that --serial gives is its own.
    const ProgramRun serial = Run({"--serial", "--catalogue", empty});
    EXPECT_EQ(serial.ExitCode, 3);
    // Two lines: the catalogue's warning and the reason why device #0 has no serial number.
    EXPECT_EQ(SplitLines(serial.Errors).size(), 2u) << serial.Errors;
}

TEST_F(ListProgram, WarnsOnceWhenTheProgramsOwnCatalogueIsMissing) {
    // The library goes along so that binding succeeds; the catalogue alone is absent beside the
    // copy, and the run can still list its device.
    const std::filesystem::path program = CopyProgram(BinFolder / LibraryFile);
    ServeDevices("0 8002 1\n");
    const ProgramRun run = Run({}, OutputTo::File, program);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Output, "Unknown PID [8002] (Device #0)\n");
    const std::string start = "tarnwick-list: no catalogue at ";
    const std::string end = "; devices are not named\n";
    ASSERT_EQ(run.Errors.rfind(start, 0), 0u) << run.Errors;
    // Guards the subtractions below. The sizes are unsigned, so for a shorter message they would
    // wrap to a huge number instead of going negative.
    ASSERT_GT(run.Errors.size(), start.size() + end.size());
    ASSERT_EQ(run.Errors.substr(run.Errors.size() - end.size()), end) << run.Errors;
    const std::filesystem::path named = PathFromUtf8(
        run.Errors.substr(start.size(), run.Errors.size() - start.size() - end.size()));
    EXPECT_EQ(named.filename(), "Tarnwick PID.ini");
    // Compares the folders themselves and not their spelling, since the program may reach its
    // folder by another path, for instance with symbolic links resolved.
    EXPECT_TRUE(std::filesystem::equivalent(named.parent_path(), program.parent_path()));
}

TEST_F(ListProgram, VerboseTellsTheLibraryTheCatalogueAndTheCalls) {
    const std::string catalogue =
        folder_.Write("catalogue.ini", "[8001]\nNom=A\n[8002]\nNom=B\n[0001]\nNom=C\n").string();
    // Calls in the log up to the end of the previous run. The log grows over the whole test, so
    // the count that the program reports has to be compared with the increase.
    std::size_t before = 0;
    for (const Lines& arguments : std::vector<Lines>{{"-v"}, {"--verbose", "--redetect"}}) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ProgramRun run = Run(Joined(arguments, {"--catalogue", catalogue}));
        EXPECT_EQ(run.ExitCode, 0);
        // Only the number of lines is checked, because this catalogue gives the devices other
        // names than the demo set's lines have.
        EXPECT_EQ(SplitLines(run.Output).size(), DemoSetLines.size());
        const Lines told = SplitLines(run.Errors);
        ASSERT_EQ(told.size(), 3u) << run.Errors;
        // All three sections count, although 8001 and 0001 agree in bits 0 to 14, the part that is
        // matched.
        EXPECT_EQ(told[0], "tarnwick-list: catalogue " + catalogue + ", 3 entries");
        const std::string library = "tarnwick-list: device library ";
        ASSERT_EQ(told[1].rfind(library, 0), 0u) << told[1];
        const std::filesystem::path bound = PathFromUtf8(told[1].substr(library.size()));
        EXPECT_TRUE(bound.is_absolute()) << told[1];
        EXPECT_TRUE(std::filesystem::equivalent(bound, BinFolder / LibraryFile)) << told[1];
        // The stand-in library logs every call it is given.
        const std::size_t calls = Calls().size() - before;
        before += calls;
        EXPECT_EQ(told[2], "tarnwick-list: " + std::to_string(calls) + " library calls");
    }
#ifndef _WIN32
    // Found through the loader's search, from a folder named relative to the
    // current directory: still the full path.
    const std::filesystem::path program = CopyProgram();
    SetEnvironment("LD_LIBRARY_PATH", std::filesystem::relative(BinFolder).string());
    const ProgramRun searched = Run({"-v", "--catalogue", catalogue}, OutputTo::File, program);
    // Removed right after the run, before any check, so that no later child process searches this
    // folder for its libraries.
    UnsetEnvironment("LD_LIBRARY_PATH");
    EXPECT_EQ(searched.ExitCode, 0);
    const Lines told = SplitLines(searched.Errors);
    ASSERT_EQ(told.size(), 3u) << searched.Errors;
    EXPECT_EQ(told[1], "tarnwick-list: device library " + (BinFolder / LibraryFile).string());
#endif
}

TEST_F(ListProgram, HelpAndVersionDoWhatTheFirstOfThemAsks) {
    const std::string usage = "Usage: tarnwick-list";
    const std::string version = "tarnwick-list " TARNWICK_TEST_VERSION "\n";
    struct Case {
        Lines Arguments;
        bool Help;
    };
    // The first of the two options decides, in short or long form: "-V -h" prints the version.
    // Other options, such as the -j in the last case, change nothing about that.
    const std::vector<Case> cases = {
        {{"--help"}, true},
        {{"-h", "-V"}, true},
        {{"--version"}, false},
        {{"-V", "-h"}, false},
        {{"-j", "--version", "--help"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        const ProgramRun run = Run(c.Arguments);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Errors, "");
        if (c.Help) {
            EXPECT_NE(run.Output.find(usage), std::string::npos) << run.Output;
        } else {
            EXPECT_EQ(run.Output, version);
        }
    }
    const ProgramRun help = Run({"--help"});
    // The window's access-key marks mean nothing here.
    EXPECT_EQ(help.Output.find('&'), std::string::npos) << help.Output;
    // The text is searched with its line break, so wrapping the help differently fails this check
    // even when the words stay the same.
    EXPECT_NE(
        help.Output.find("never sends the window's configuration byte read,\nGenericVendorRead"),
        std::string::npos)
        << help.Output;
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(ListProgram, AWrongCommandLineIsToldInOneLineAndExitsWith2) {
    struct Case {
        Lines Arguments;
        std::string Problem;
    };
    const std::string slot = "--slot takes a slot number from 0 to 31 in decimal digits, not ";
    // In "-jx" the letters are separate options: j is accepted and the message names x alone.
    // After "--" nothing is an option any more, so "--json" is told as a stray argument. The last
    // case shows that a good first value does not cover for a bad second one.
    std::vector<Case> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-jx"}, "unknown option '-x'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--slot", "1", "3"}, "unexpected argument '3'"},
        {{"--", "--json"}, "unexpected argument '--json'"},
        {{"--json=x"}, "--json takes no value"},
        {{"--catalogue"}, "--catalogue needs a value"},
        {{"-j", "--slot"}, "--slot needs a value"},
        {{"--catalogue", "a", "--catalogue", "b"}, "--catalogue may be given only once"},
        {{"--timeout", "1", "--timeout", "2"}, "--timeout may be given only once"},
        {{"-j", "--serial"}, "--json and --serial cannot be used together"},
        {{"--slot", "0", "--slot", "1e1"}, slot + "'1e1'"},
    };
    // Values that each option refuses, and what it takes instead.
    const struct {
        std::string Option;
        std::string Takes;
        Lines Values;
    } refused[] = {
        {"--slot",
         "a slot number from 0 to 31 in decimal digits",
         {"32", "x", "-1", "0x1f", " 3", "5 ", "+3", ""}},
        {"--pid", "1 to 8 hexadecimal digits", {"12G4", "123456789", "0x12", ""}},
        {"--timeout", "a whole number of seconds from 1 to 86400", {"0", "1.5", "86401", "x"}},
    };
    // Turns the table into cases of the same form as above: "--pid" with "12G4" must give "--pid
    // takes 1 to 8 hexadecimal digits, not '12G4'". Several values sit just outside the limits,
    // such as 32 for the slot, nine digits for the product ID, and 0 and 86401 for the seconds. An
    // empty value is refused like the others and shown as ''.
    for (const auto& option : refused) {
        for (const std::string& value : option.Values) {
            cases.push_back({{option.Option, value},
                             option.Option + " takes " + option.Takes + ", not '" + value + "'"});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        ExpectFailure(Run(c.Arguments), 2,
                      "tarnwick-list: " + c.Problem + "\nTry 'tarnwick-list --help'.\n");
    }
    // None of them reached the library.
    EXPECT_EQ(Calls(), Lines{});
}

// The message of the window's error box for a library bound from `folder`.
std::string WindowsBindingMessage(const std::filesystem::path& folder) {
    // Binds the library in the test process itself, so the expected text carries whatever reason
    // this system's loader gives. If binding succeeds after all, the text returned matches no
    // failure message, and the comparison fails with it in view.
    try {
        OSTRELLibrary(folder).Functions();
    } catch (const std::exception& error) {
        return ErrorBoxMessage(error.what());
    }
    return "the library was bound";
}

TEST_F(ListProgram, ALibraryThatCannotBeBoundGivesTheErrorBoxsMessage) {
    struct Case {
        const char* Name;
        std::filesystem::path Library;
        Lines Arguments;
        std::string Start;
    };
    const std::string file = OSTRELLibraryFileName;
    // An empty Library means that none is copied. Start pins the beginning of the message
    // separately: the full text comes from the code that the program is compared with, and the two
    // could agree on something wrong.
    const std::vector<Case> cases = {
        {"library missing", {}, {}, "Cannot load the device library " + file + ": "},
        {"library lacking a function",
         IncompleteFolder / file,
         {"--json"},
         "The device library " + file + " has no function GenericVendorRead: "},
        // Bound on a thread of its own: the failure comes back from there.
        {"library missing, with a timeout",
         {},
         {"--timeout", "60"},
         "Cannot load the device library " + file + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so that the library copied for one is not found by the next.
        // The expected message is made from this same folder, which lets any path in it agree.
        TempFolder folder;
        const std::filesystem::path copy = folder.Path() / Program.filename();
        std::filesystem::copy_file(Program, copy);
        // A catalogue, so that its absence is not told as well.
        std::filesystem::copy_file(BinFolder / CatalogueFileName,
                                   folder.Path() / CatalogueFileName);
        if (!c.Library.empty()) std::filesystem::copy_file(c.Library, folder.Path() / file);
        const ProgramRun run = Run(c.Arguments, OutputTo::File, copy);
        ExpectFailure(run, 1, "tarnwick-list: " + WindowsBindingMessage(folder.Path()) + "\n");
        EXPECT_EQ(run.Errors.rfind("tarnwick-list: " + c.Start, 0), 0u) << run.Errors;
    }
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(ListProgram, AClosedPipeEndsQuietlyAndAWriteErrorIsReported) {
    const ProgramRun closed = Run({}, OutputTo::ClosedPipe);
    EXPECT_EQ(closed.ExitCode, 0);
    EXPECT_EQ(closed.Errors, "");
    const ProgramRun unwritable = Run({"--json"}, OutputTo::Unwritable);
    EXPECT_EQ(unwritable.ExitCode, 1);
    // Only the start is compared; what follows the colon is the system's reason and depends on the
    // platform.
    EXPECT_EQ(unwritable.Errors.rfind("tarnwick-list: cannot write to standard output: ", 0), 0u)
        << unwritable.Errors;
    // Both scanned before they wrote.
    EXPECT_EQ(Calls(), Joined(DemoSetScanCalls, DemoSetScanCalls));
}

TEST_F(ListProgram, TimeoutNamesTheCallThatDidNotReturnAndExitsWith4) {
    struct Case {
        Lines Arguments;
        std::string Errors;
        std::string Call;
    };
    // The call named is the first one that the run makes: GetDevices in a plain scan, ClearDevices
    // when redetecting. The two limits also cover the singular "second" and the plural.
    const std::vector<Case> cases = {
        {{"--timeout", "1"},
         "the device library did not return from GetDevices within 1 second",
         "GetDevices -> 8002023D"},
        {{"--json", "--redetect", "--timeout=2"},
         "the device library did not return from ClearDevices within 2 seconds",
         "ClearDevices"},
    };
    // Ten minutes a call: as good as never, for a test.
    SetEnvironment("OSTREL_SIM_DELAY_MS", "600000");
    Lines calls;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        ExpectFailure(Run(c.Arguments), 4, "tarnwick-list: " + c.Errors + "\n");
        // The stand-in library logs a call as it starts it.
        calls.push_back(c.Call);
        // Checked within the loop: each run must have added exactly one line, since nothing may be
        // called after the one that hangs.
        EXPECT_EQ(Calls(), calls);
    }
#ifndef _WIN32
    // A devices file that nobody writes: the stand-in library, which reads it
    // as it is loaded, never finishes loading.
    const std::filesystem::path unwritten = folder_.Path() / "unwritten";
    // Opening a named pipe for reading waits until someone opens it for writing, which nobody does
    // here. The timeout therefore has to cover the loading of the library as well as its calls.
    ASSERT_EQ(::mkfifo(unwritten.c_str(), 0600), 0);
    SetEnvironment("OSTREL_SIM_DEVICES", unwritten.string());
    const ProgramRun loading = Run({"--timeout", "1"});
    EXPECT_EQ(loading.ExitCode, 4);
    EXPECT_EQ(loading.Errors,
              "tarnwick-list: the device library did not finish loading within 1 second\n");
    // Unchanged from the loop above, since the library did not get as far as being called.
    EXPECT_EQ(Calls(), calls);
    // Back to the demo set for the last run, which would otherwise wait on the pipe as well.
    UnsetEnvironment("OSTREL_SIM_DEVICES");
#endif
    // Calls that return in time change nothing.
    UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    const ProgramRun run = Run({"--timeout", "60", "-v"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(SplitLines(run.Output), DemoSetLines);
    // The count must be right with a timeout too, where the calls are watched as well as counted.
    EXPECT_EQ(SplitLines(run.Errors).back(),
              "tarnwick-list: " + std::to_string(DemoSetScanCalls.size()) + " library calls");
    EXPECT_EQ(Calls(), Joined(calls, DemoSetScanCalls));
}

#ifndef _WIN32
// The program's folder is where the library and the catalogue come from, and
// only /proc tells it; without /proc nothing else is trusted instead.
TEST_F(ListProgram, WithoutProcItCannotFindItsFolderAndSaysWhy) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers read /proc themselves, and LeakSanitizer fails without it";
#endif
    // An empty file system over /proc, in a mount namespace of the run's own;
    // in a user namespace of its own too, where the test is not root.
    Lines arguments;
    if (::geteuid() != 0) arguments = {"--user", "--map-root-user"};
    // Becomes "unshare ... --mount sh -c script program --slot 0". The first argument after the
    // script is its $0 and the rest are "$@", so the exec line starts the program with "--slot 0"
    // and its exit status becomes that of the run.
    arguments = Joined(arguments, {"--mount", "sh", "-c",
                                   "mount -t tmpfs tarnwick-no-proc /proc || exit 125; "
                                   "exec \"$0\" \"$@\"",
                                   Program.string(), "--slot", "0"});
    const ProgramRun run = Run(arguments, OutputTo::File, "/usr/bin/unshare");
    // Status 125 means that the mount failed, and is far from the 0 to 4 that the program's runs
    // end with in these tests. A message starting with "unshare: " means that the namespaces were
    // refused. In both cases the program was not started, so the test is skipped rather than
    // failed.
    if (run.ExitCode == 125 || run.Errors.rfind("unshare: ", 0) == 0) {
        GTEST_SKIP() << "cannot hide /proc here (that takes root, or user namespaces): "
                     << run.Errors;
    }
    ExpectFailure(run, 1,
                  "tarnwick-list: cannot find the program's own folder because /proc is not "
                  "mounted\n");
    // The folder is needed to find the library, so the failure comes before any call.
    EXPECT_EQ(Calls(), Lines{});
}
#endif

}  // namespace

// SPDX-License-Identifier: MIT
// The real tarnwick-list on the stand-in library: its lines and its JSON, the
// library's calls, the names through the window's text rule, and every exit
// status with its message.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

const std::filesystem::path Program = TARNWICK_TEST_LIST_PROGRAM;

// The calls of a redetection before its scan.
Lines RedetectionCalls() {
    Lines calls{"ClearDevices"};
    for (int slot = 0; slot < 32; ++slot)
        calls.push_back("QueryDeviceInfo " + std::to_string(slot) + " 260");
    return calls;
}

Lines Joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class ListProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        SetEnvironment("OSTREL_SIM_LOG", log_.string());
        UnsetEnvironment("OSTREL_SIM_DEVICES");
        UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    }

    void ServeDevices(const std::string& devicesFile) {
        SetEnvironment("OSTREL_SIM_DEVICES", folder_.Write("devices", devicesFile).string());
    }

    ProgramRun Run(const Lines& arguments, OutputTo output = OutputTo::File,
                   const std::filesystem::path& program = Program) {
        const std::filesystem::path scratch = folder_.Path() / ("run" + std::to_string(runs_++));
        std::filesystem::create_directory(scratch);
        return RunProgram(program, arguments, scratch, output);
    }

    // The program alone in a folder of its own, with `library` beside it if given.
    std::filesystem::path CopyProgram(const std::filesystem::path& library = {}) {
        const std::filesystem::path copy = folder_.Path() / "program";
        std::filesystem::create_directory(copy);
        std::filesystem::copy_file(Program, copy / Program.filename());
        if (!library.empty()) std::filesystem::copy_file(library, copy / OSTRELLibraryFileName);
        return copy / Program.filename();
    }

    Lines Calls() const { return ReadLines(log_); }

    TempFolder folder_;

  private:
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
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors, "");
    const Json document = Json::parse(run.Output);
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
    EXPECT_EQ(Calls(), Joined(RedetectionCalls(), DemoSetScanCalls));
}

TEST_F(ListProgram, WithoutADevicePrintsNothingOrAnEmptyArray) {
    ServeDevices("");
    const ProgramRun plain = Run({});
    EXPECT_EQ(plain.ExitCode, 0);
    EXPECT_EQ(plain.Output, "");
    const ProgramRun json = Run({"--json"});
    EXPECT_EQ(json.ExitCode, 0);
    EXPECT_EQ(Json::parse(json.Output), Json::parse(R"({"devices": []})"));
    EXPECT_EQ(plain.Errors + json.Errors, "");
    EXPECT_EQ(Calls(), Lines(2, "GetDevices -> 00000000"));
}

// Windows-1252 and UTF-8 names with bytes 0x80 to 0x9F, and every byte from
// 0x80 up, from a catalogue whose file name is outside any ANSI code page.
TEST_F(ListProgram, NamesComeOutInTheWindowsText) {
    std::string everyHighByte;
    for (int byte = 0x80; byte <= 0xFF; ++byte) everyHighByte += static_cast<char>(byte);
    const std::string utf8Name = "Z\xC3\xA4hler \xE2\x80\x94 \xE2\x82\xAC";  // Zähler — €
    const std::filesystem::path catalogue =
        folder_.Path() / std::filesystem::path(u8"Katalog Ω.ini");
    std::ofstream(catalogue, std::ios::binary)
        << "[8001]\nNom=Z\xE4hler \x80\x8A\x9F\n[8002]\nNom=" << utf8Name
        << "\n[8003]\nNom=" << everyHighByte << "\n";
    ServeDevices("0 8001 1\n1 8002 2\n2 8003 3\n");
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

TEST_F(ListProgram, AnUnreadableCatalogueFileIsNamedInAWarning) {
    ServeDevices("0 8002 1F2A3B4C5D\n3 8613 1\n");
    const Lines unnamed = {"Unknown PID [8002] (Device #0)", "Blank Device (Device #3)"};
    const std::filesystem::path folder = folder_.Path() / "a folder";
    std::filesystem::create_directory(folder);
    for (const std::filesystem::path& file : {folder_.Path() / "absent.ini", folder}) {
        SCOPED_TRACE(file.string());
        const ProgramRun run = Run({"--catalogue", file.string()});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(SplitLines(run.Output), unnamed);
        EXPECT_NE(run.Errors.find("\"" + file.string() + "\""), std::string::npos) << run.Errors;
    }
    // Nothing named, so no serial number read.
    EXPECT_EQ(Calls(),
              Joined({"GetDevices -> 00000009", "QueryDeviceInfo 0 -", "QueryDeviceInfo 3 -"},
                     {"GetDevices -> 00000009", "QueryDeviceInfo 0 -", "QueryDeviceInfo 3 -"}));
}

struct CommandLineCase {
    const char* Name;
    Lines Arguments;
    int ExitCode;
    // Expected in standard output, or in standard error; "" for a stream left empty.
    std::string InOutput;
    std::string InErrors;
};

TEST_F(ListProgram, CommandLineStatusesAndTexts) {
    const std::string usage = "Usage: tarnwick-list";
    const std::vector<CommandLineCase> cases = {
        {"help", {"--help"}, 0, usage, ""},
        {"version", {"--version"}, 0, "tarnwick-list " TARNWICK_TEST_VERSION "\n", ""},
        {"unknown option", {"--bogus"}, 2, "", "--bogus"},
        {"stray argument", {"stray"}, 2, "", "stray"},
        {"option without its value", {"--catalogue"}, 2, "", "--catalogue"},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const ProgramRun run = Run(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        if (c.InOutput.empty()) {
            EXPECT_EQ(run.Output, "");
        } else {
            EXPECT_NE(run.Output.find(c.InOutput), std::string::npos) << run.Output;
        }
        if (c.InErrors.empty()) {
            EXPECT_EQ(run.Errors, "");
        } else {
            EXPECT_NE(run.Errors.find(c.InErrors), std::string::npos) << run.Errors;
        }
        if (c.ExitCode == 2) {
            EXPECT_NE(run.Errors.find(usage), std::string::npos) << run.Errors;
        }
    }
    const ProgramRun help = Run({"--help"});
    EXPECT_NE(
        help.Output.find("never sends the\nwindow's configuration byte read, GenericVendorRead"),
        std::string::npos)
        << help.Output;
    // None of them reached the library.
    EXPECT_EQ(Calls(), Lines{});
}

// The message of the window's error box for a library bound from `folder`.
std::string WindowsBindingMessage(const std::filesystem::path& folder) {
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
    const std::vector<Case> cases = {
        {"library missing", {}, {}, "Cannot load the device library " + file + ": "},
        {"library lacking a function",
         IncompleteFolder / file,
         {"--json"},
         "The device library " + file + " has no function GenericVendorRead: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const std::filesystem::path copy = folder.Path() / Program.filename();
        std::filesystem::copy_file(Program, copy);
        if (!c.Library.empty()) std::filesystem::copy_file(c.Library, folder.Path() / file);
        const ProgramRun run = Run(c.Arguments, OutputTo::File, copy);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Output, "");
        EXPECT_EQ(run.Errors, WindowsBindingMessage(folder.Path()) + "\n");
        EXPECT_EQ(run.Errors.rfind(c.Start, 0), 0u) << run.Errors;
    }
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(ListProgram, AClosedPipeEndsQuietlyAndAWriteErrorIsReported) {
    const ProgramRun closed = Run({}, OutputTo::ClosedPipe);
    EXPECT_EQ(closed.ExitCode, 0);
    EXPECT_EQ(closed.Errors, "");
    const ProgramRun unwritable = Run({"--json"}, OutputTo::Unwritable);
    EXPECT_EQ(unwritable.ExitCode, 1);
    EXPECT_EQ(unwritable.Errors.rfind("tarnwick-list: cannot write to standard output: ", 0), 0u)
        << unwritable.Errors;
    // Both scanned before they wrote.
    EXPECT_EQ(Calls(), Joined(DemoSetScanCalls, DemoSetScanCalls));
}

}  // namespace

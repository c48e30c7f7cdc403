// SPDX-License-Identifier: MIT
// Faults and hostile input at the core: device libraries that cannot be bound,
// the stand-in library's faults across redetections, slow calls, and catalogue
// files that are garbage, huge, or no readable file at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#ifdef _WIN32
#include <windows.h>

#include <cctype>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "devices/DeviceScan.h"
#include "devices/OSTRELLibrary.h"
#include "tests/CatalogueCases.h"
#include "tests/Fixtures.h"
#include "tests/RecordingRows.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"

namespace {

// The loader's reasons for a missing file and a missing function.
#ifdef _WIN32
std::string SystemText(DWORD error) {
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, sizeof text, nullptr);
    std::string reason = text;
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back()))) {
        reason.pop_back();
    }
    return reason;
}
const std::string NoSuchFile = SystemText(ERROR_MOD_NOT_FOUND);
const std::string NoSuchFunction = SystemText(ERROR_PROC_NOT_FOUND);
#else
const std::string NoSuchFile = "cannot open shared object file: No such file or directory";
const std::string NoSuchFunction = "undefined symbol: GenericVendorRead";
#endif

struct BadLibrary {
    const char* What;
    std::function<void(const std::filesystem::path& file)> Make;
    std::string MessageStart;
    // What the message names after its start: the file's path, or only its name.
    bool NamesPath;
    // The loader's reason after the name, or "" where each system words it its own way.
    std::string Reason;
};

TEST(LibraryFault, EveryUseFailsWithTheReasonUntilTheLibraryIsThereThenRedetectionBindsIt) {
    UnsetEnvironment("OSTREL_SIM_DEVICES");
    UnsetEnvironment("OSTREL_SIM_LOG");
    const std::string cannotLoad = "Cannot load the device library " + LibraryFile + ": ";
    const BadLibrary cases[] = {
        {"missing", [](const std::filesystem::path&) {}, cannotLoad, false, NoSuchFile},
        {"empty file", [](const std::filesystem::path& file) { std::ofstream{file}; }, cannotLoad,
         true, ""},
        {"text file",
         [](const std::filesystem::path& file) {
             std::ofstream(file, std::ios::binary) << "MZ\x7F"
                                                      "ELF\nnot a library\n";
         },
         cannotLoad, true, ""},
        {"folder",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
         cannotLoad, true, ""},
        {"lacking GenericVendorRead",
         [](const std::filesystem::path& file) {
             std::filesystem::copy_file(IncompleteFolder / LibraryFile, file);
         },
         "The device library " + LibraryFile + " has no function GenericVendorRead: ", true,
         NoSuchFunction},
    };
    for (const BadLibrary& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder temp;
        const std::filesystem::path file = temp.Path() / LibraryFile;
        c.Make(file);
        const std::string named = c.NamesPath ? file.string() : LibraryFile;
        OSTRELLibrary library(temp.Path());
        TDeviceTable table;
        RecordingRows rows;
        DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
        // Nothing of a failed binding is kept: the next use fails alike.
        for (const bool redetect : {false, true}) {
            try {
                redetect ? scanner.RedetectDevices() : scanner.ScanDevices();
                ADD_FAILURE() << "used a library that cannot be bound";
            } catch (const std::runtime_error& error) {
                const std::string message = error.what();
                if (c.Reason.empty()) {
                    EXPECT_EQ(message.substr(0, c.MessageStart.size()), c.MessageStart) << message;
                    EXPECT_NE(message.find(named), std::string::npos) << message;
                } else {
                    EXPECT_EQ(message, c.MessageStart + named + ": " + c.Reason);
                }
            }
        }
        EXPECT_TRUE(table.empty());
        EXPECT_TRUE(rows.Events.empty());

        // The library turns up: the next redetection binds it and lists its devices.
        std::filesystem::remove_all(file);
        std::filesystem::copy_file(BinFolder / LibraryFile, file);
        scanner.RedetectDevices();
        EXPECT_EQ(rows.Rows, DemoSetLines);
        EXPECT_EQ(rows.Selected, 0);
        EXPECT_EQ(table.size(), DemoSetLines.size());
    }
}

struct DevicesStep {
    const char* What;
    std::optional<std::string> File;  // none: the devices file is gone
    std::vector<std::string> Rows;
    std::vector<int> Indices;
    const char* Reported;  // a text the library writes to standard error, or ""
};

std::string EverySlotFile() {
    std::string text;
    for (int slot = 0; slot < 32; ++slot) {
        char line[32];
        std::snprintf(line, sizeof line, "%d 8002 %X", slot, static_cast<unsigned>(slot));
        text += slot == 7 ? "7 8002 fail\n" : std::string(line) + (slot == 8 ? " nopid\n" : "\n");
    }
    return text;
}

std::vector<std::string> EverySlotRows() {
    std::vector<std::string> rows;
    for (int slot = 0; slot < 32; ++slot) {
        char line[64];
        std::snprintf(line, sizeof line, "Relay Card (Device #%d/SN: 0000 0000 0000 %04X)", slot,
                      static_cast<unsigned>(slot));
        rows.push_back(slot == 7   ? "Relay Card (Device #7/SN: <error>)"
                       : slot == 8 ? "Unknown PID [0000] (Device #8)"
                                   : line);
    }
    return rows;
}

std::vector<int> AllSlots() {
    std::vector<int> slots;
    for (int slot = 0; slot < 32; ++slot) slots.push_back(slot);
    return slots;
}

TEST(SimulatorFault, EachRedetectionShowsWhatTheChangedDevicesFileServes) {
    TempFolder temp;
    const std::filesystem::path devicesFile = temp.Path() / "devices.txt";
    SetEnvironment("OSTREL_SIM_DEVICES", devicesFile.string());
    UnsetEnvironment("OSTREL_SIM_LOG");
    const DevicesStep steps[] = {
        {"every slot, with a failing serial number and a missing product ID", EverySlotFile(),
         EverySlotRows(), AllSlots(), ""},
        {"slot 31 only",
         "31 8002 1F\n",
         {"Relay Card (Device #31/SN: 0000 0000 0000 001F)"},
         {31},
         ""},
        {"the same again",
         "31 8002 1F\n",
         {"Relay Card (Device #31/SN: 0000 0000 0000 001F)"},
         {31},
         ""},
        {"file removed", std::nullopt, {}, {}, "cannot read the devices file; no devices"},
        {"binary garbage",
         std::string("\x00\xFF\x01 7 \x80\n\x7F\x7F\x7F 1 1 1\n\x1B[0m", 19),
         {},
         {},
         "line skipped"},
        {"bad lines around a good one",
         "32 8002 1\n0 8002 A\n5 zz 1\n",
         {"Relay Card (Device #0/SN: 0000 0000 0000 000A)"},
         {0},
         "slot '32'"},
        {"empty file", "", {}, {}, ""},
    };
    OSTRELLibrary library(BinFolder);
    TDeviceTable table;
    RecordingRows rows;
    DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
    bool first = true;
    for (const DevicesStep& step : steps) {
        SCOPED_TRACE(step.What);
        std::filesystem::remove(devicesFile);
        if (step.File) temp.Write("devices.txt", *step.File);
        ::testing::internal::CaptureStderr();
        // The library reads the file when it is loaded, then at each redetection.
        first ? scanner.ScanDevices() : scanner.RedetectDevices();
        first = false;
        const std::string reported = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rows.Rows, step.Rows);
        std::vector<int> indices;
        for (const TDeviceEntry& entry : table) indices.push_back(entry.DeviceIndex);
        EXPECT_EQ(indices, step.Indices);
        EXPECT_EQ(rows.Selected, step.Rows.empty() ? -1 : 0);
        if (*step.Reported == '\0') {
            EXPECT_EQ(reported, "");
        } else {
            EXPECT_NE(reported.find(step.Reported), std::string::npos) << reported;
        }
    }
}

TEST(SimulatorFault, SlowOrOddDelaysChangeNoResultAndNoCall) {
    TempFolder temp;
    const std::filesystem::path log = temp.Path() / "calls.log";
    UnsetEnvironment("OSTREL_SIM_DEVICES");
    SetEnvironment("OSTREL_SIM_LOG", log.string());
    UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    OSTRELLibrary library(BinFolder);
    TDeviceTable table;
    RecordingRows rows;
    DeviceScanner scanner(library, DemoSetCatalogue, table, rows);
    scanner.RedetectDevices();
    const std::vector<std::string> calls = ReadLines(log);
    ASSERT_EQ(rows.Rows, DemoSetLines);

    for (const char* delay : {"3", "0", "-5", "abc", ""}) {
        SCOPED_TRACE(delay);
        SetEnvironment("OSTREL_SIM_DELAY_MS", delay);
        std::filesystem::remove(log);
        scanner.RedetectDevices();
        EXPECT_EQ(rows.Rows, DemoSetLines);
        EXPECT_EQ(ReadLines(log), calls);
    }
    UnsetEnvironment("OSTREL_SIM_DELAY_MS");
}

std::string Garbage(std::size_t size) {
    std::mt19937 random(20261218);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

TEST(CatalogueFault, HostileContentCostsNothingBeyondItself) {
    const std::string megabyte(1 << 20, 'x');
    const CatalogueCase cases[] = {
        {"a megabyte of binary garbage",
         Garbage(1 << 20) + "\n[0001]\nNom=After garbage\n",
         {"1 After garbage"}},
        {"a comment line of a megabyte", "; " + megabyte + "\n[0001]\nNom=One\n", {"1 One"}},
        {"a value of a megabyte, without a final line end",
         "[0001]\nNom=" + megabyte,
         {"1 " + std::string(2047, 'x')}},
        {"a megabyte of blanks before the value",
         "[0001]\nNom=" + std::string(1 << 20, ' ') + "v\n",
         {"1 v"}},
        {"a key of a megabyte fills the key list",
         "[0001]\n" + megabyte + "=1\nNom=Unseen\n[0002]\nNom=Two\n",
         {"2 Two"}},
        {"a section name of a megabyte fills the section list",
         "[0001]\nNom=One\n[" + megabyte + "]\nNom=X\n[0002]\nNom=Unseen\n",
         {"1 One"}},
        {"a megabyte line of brackets and equals signs",
         std::string(1 << 19, '[') + std::string(1 << 19, '=') + "\n[0001]\nNom=One\n",
         {"1 One"}},
        {"control characters stay in the name",
         "[0001]\nNom=\x01\x02\x1B[31mred\x1B[0m\x7F\x1A\n[0002]\nNom=tab\tinside\x08\n"
         "[0003]\nNom=\x1F\n[00\x01"
         "1]\nNom=not a product\n",
         {"1 \x01\x02\x1B[31mred\x1B[0m\x7F\x1A", "2 tab\tinside\x08", "3 \x1F"}},
    };
    for (const CatalogueCase& c : cases) {
        TempFolder temp;
        temp.Write(CatalogueFileName, c.Content);
        EXPECT_EQ(Texts(Load(temp.Path())), c.Entries) << c.What;
    }
}

struct NothingToRead {
    const char* What;
    // Puts it in the catalogue file's place.
    std::function<void(const std::filesystem::path& file)> Make;
    // Held while the catalogue loads, for a state that lasts only as long.
    std::function<std::shared_ptr<void>(const std::filesystem::path& file)> Hold = nullptr;
};

#ifdef _WIN32
// Another program has the file open and shares it with nobody.
std::shared_ptr<void> OpenWithoutSharing(const std::filesystem::path& file) {
    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(held, INVALID_HANDLE_VALUE) << ::GetLastError();
    return std::shared_ptr<void>(held, [](HANDLE handle) {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    });
}
#else
// File permissions do not hold root back, so as root the load runs as the
// unprivileged user "nobody" until the returned guard goes.
std::shared_ptr<void> AsUnprivilegedUser(const std::filesystem::path&) {
    if (::geteuid() != 0) return nullptr;
    constexpr uid_t Nobody = 65534;
    EXPECT_TRUE(::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0) << "cannot become nobody";
    return std::shared_ptr<void>(nullptr, [](void*) {
        // The rest of the tests would run as nobody.
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    });
}
#endif

// Nothing that can be read stands in the catalogue file's place: the load
// adds no entry, and nothing blocks or fails.
TEST(CatalogueFault, NothingToReadAddsNoEntry) {
    const std::string product = "[0001]\nNom=One\n";
    const NothingToRead cases[] = {
        {"no file", [](const std::filesystem::path&) {}},
        {"no program folder",
         [](const std::filesystem::path& file) { std::filesystem::remove(file.parent_path()); }},
        {"an empty file", [](const std::filesystem::path& file) { std::ofstream{file}; }},
        {"a folder",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }},
#ifdef _WIN32
        {"a file that another program holds without sharing",
         [&](const std::filesystem::path& file) { std::ofstream(file) << product; },
         OpenWithoutSharing},
#else
        {"a file without read permission, even for root",
         [&](const std::filesystem::path& file) {
             std::ofstream(file) << product;
             std::filesystem::permissions(file, std::filesystem::perms::none);
         },
         AsUnprivilegedUser},
        {"a named pipe without a writer",
         [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }},
        {"a dangling link",
         [](const std::filesystem::path& file) {
             std::filesystem::create_symlink(file.parent_path() / "gone", file);
         }},
        {"a link to itself",
         [](const std::filesystem::path& file) { std::filesystem::create_symlink(file, file); }},
        // Reading fails after the file was opened.
        {"a file whose reading fails",
         [](const std::filesystem::path& file) {
             std::filesystem::create_symlink("/proc/self/mem", file);
         }},
#endif
    };
    for (const NothingToRead& c : cases) {
        TempFolder temp;
        const std::filesystem::path folder = temp.Path() / "program";
        std::filesystem::create_directory(folder);
        c.Make(folder / CatalogueFileName);
        // What the catalogue held before stays.
        TProductCatalogue catalogue = {{2, "Kept"}};
        {
            const std::shared_ptr<void> held =
                c.Hold ? c.Hold(folder / CatalogueFileName) : nullptr;
            LoadProductCatalogue(folder, catalogue);
        }
        EXPECT_EQ(Texts(catalogue), std::vector<std::string>{"2 Kept"}) << c.What;
    }
}

#ifndef _WIN32

// 100 MB catalogue files of the shapes that stress the reader most: a single
// line, a section of short keys, many sections, many product sections.
struct HugeFile {
    const char* Name;
    std::string Head;
    std::string Repeated;
    std::vector<std::string> Entries;
};

std::ostream& operator<<(std::ostream& out, const HugeFile& file) { return out << file.Name; }

constexpr std::size_t HugeSize = 100u << 20;

// Writes Head, then Repeated until the file holds HugeSize bytes, a megabyte at a time.
void WriteHugeFile(const std::filesystem::path& file, const HugeFile& shape) {
    std::string chunk;
    while (chunk.size() + shape.Repeated.size() <= (1u << 20)) chunk += shape.Repeated;
    std::ofstream out(file, std::ios::binary);
    out << shape.Head;
    for (std::size_t written = shape.Head.size(); written < HugeSize; written += chunk.size()) {
        out << chunk;
    }
    ASSERT_TRUE(out.flush()) << file;
}

std::vector<std::string> FirstProducts(std::size_t count) {
    std::vector<std::string> entries;
    for (std::size_t pid = 0; pid < count; ++pid) entries.push_back(std::to_string(pid) + " P");
    return entries;
}

std::string ProductSections() {
    std::string text;
    char section[32];
    for (unsigned pid = 0; pid <= 0xFFFF; ++pid) {
        std::snprintf(section, sizeof section, "[%04X]\nNom=P\n", pid);
        text += section;
    }
    return text;
}

// A section whose key list is just full of short keys.
std::string FullKeyListSection() {
    std::string text = "[a]\n";
    for (std::size_t used = 1; used + 2 <= 16384; used += 2) text += "k=v\n";
    return text;
}

// The peak resident memory of this process so far, in bytes.
std::size_t PeakResidentBytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

class HugeCatalogue : public ::testing::TestWithParam<HugeFile> {
  protected:
    TempFolder temp;
    void SetUp() override { WriteHugeFile(temp.Path() / CatalogueFileName, GetParam()); }
};

TEST_P(HugeCatalogue, GivesWhatTheLimitsLetThrough) {
    EXPECT_EQ(Texts(Load(temp.Path())), GetParam().Entries);
}

// The loader needs room for its lists of 16,384 characters, one value of 2,047
// and a catalogue of at most 3,276 entries (the four-character names that the
// section list holds) of at most 2,047 characters each: under 7 MB in all.
TEST_P(HugeCatalogue, PeakMemoryIsASmallMultipleOfWhatTheLimitsNeed) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory and quarantine swell the peak";
#endif
    constexpr std::size_t Bound = 32u << 20;
    const std::size_t before = PeakResidentBytes();
    const TProductCatalogue catalogue = Load(temp.Path());
    const std::size_t grown = PeakResidentBytes() - before;
    EXPECT_LE(grown, Bound) << "peak grew by " << grown / (1 << 20) << " MB loading "
                            << catalogue.size() << " entries";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HugeCatalogue,
    ::testing::Values(
        HugeFile{"OneLine", "[0001]\nNom=", "v", {"1 " + std::string(2047, 'v')}},
        HugeFile{"ShortKeys", "[0001]\nNom=First\n", "k=v\n", {"1 First"}},
        HugeFile{"ManySections", "[0001]\nNom=One\n", "[a]\nNom=x\n", {"1 One"}},
        // Every section and every key listed: all the sections' keys together
        // are far more than one section's list holds.
        HugeFile{"FullKeyLists", "[0001]\nNom=One\n", FullKeyListSection(), {"1 One"}},
        HugeFile{"ProductSections", "", ProductSections(), FirstProducts((16384 - 1) / 5)}),
    [](const ::testing::TestParamInfo<HugeFile>& info) { return std::string(info.param.Name); });

#endif  // _WIN32

}  // namespace

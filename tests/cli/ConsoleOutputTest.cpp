// SPDX-License-Identifier: MIT
// tarnwick-list.exe with its standard output on a console: the names show as
// the window shows them, whatever the console's code page.
#include <gtest/gtest.h>

#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"
#include "tests/cli/ProgramRun.h"

namespace {

TEST(ListProgramOnAConsole, NamesShowWhateverTheCodePage) {
    TempFolder folder;
    SetEnvironment("OSTREL_SIM_DEVICES", folder.Write("devices", "0 8001 1\n3 8613 1\n").string());
    UnsetEnvironment("OSTREL_SIM_LOG");
    UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    const std::string catalogue =
        folder.Write("catalogue.ini", "[8001]\nNom=Z\xE4hler \x80\x8A\x9F\n").string();
    const std::vector<std::string> rows = {
        "Z\xC3\xA4hler \xE2\x82\xAC\xC5\xA0\xC5\xB8 (Device #0/SN: 0000 0000 0000 0001)",
        "Blank Device (Device #3)",
    };
    // The OEM and the ANSI code page of a Western system: neither has all of
    // the name's characters.
    for (const unsigned codePage : {437u, 1252u}) {
        SCOPED_TRACE("code page " + std::to_string(codePage));
        const ConsoleRun run =
            RunOnConsole(TARNWICK_TEST_LIST_PROGRAM, {"--catalogue", catalogue}, codePage);
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Rows, rows);
    }
}

}  // namespace

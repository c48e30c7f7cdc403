// SPDX-License-Identifier: MIT
// What a run wrote, read back from the files of its streams.
#include "tests/cli/ProgramRun.h"

#include "tests/TempFolder.h"

// Names a file for each output stream inside the scratch folder, lets RunToEnd fill them, and
// reads them back once the program has ended.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& scratch, OutputTo output,
                      const std::filesystem::path& input) {
    const std::filesystem::path outputFile = scratch / "stdout";
    const std::filesystem::path errorFile = scratch / "stderr";
    ProgramRun run;
    run.ExitCode = RunToEnd(program, arguments, input, outputFile, errorFile, output);
    // In the other modes the program's output does not reach this file, so Output stays empty.
    if (output == OutputTo::File) run.Output = TempFolder::Read(outputFile);
    run.Errors = TempFolder::Read(errorFile);
    return run;
}

// SPDX-License-Identifier: MIT
// Runs a program to its end as a script would, its standard output and
// standard error taken into files, and gives back what it wrote and its exit
// status; one implementation per platform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the program's standard output goes.
enum class OutputTo {
    File,
    // A pipe whose reader has already gone.
    ClosedPipe,
    // A stream that refuses every write: /dev/full on Linux, a file opened for
    // reading only on Windows.
    Unwritable,
};

struct ProgramRun {
    // 128 plus the signal's number for a program ended by a signal, as a shell reports it.
    int ExitCode = -1;
    std::string Output;
    std::string Errors;
};

// As `input`: no standard input at all, as `<&-` leaves it.
inline const std::filesystem::path ClosedInput = "<closed standard input>";

// `arguments` are UTF-8 on Windows; `scratch` takes the files of the streams.
// Standard input reads `input`, or nothing when it is empty.
ProgramRun RunProgram(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments,
                      const std::filesystem::path& scratch, OutputTo output = OutputTo::File,
                      const std::filesystem::path& input = {});

#ifdef _WIN32
struct ConsoleRun {
    int ExitCode = -1;
    // The console's rows up to the cursor, as UTF-8, without trailing blanks.
    std::vector<std::string> Rows;
};

// Runs the program with its standard output on a console of this process's
// own, whose output code page is `codePage`. Needs a display under Wine.
ConsoleRun RunOnConsole(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments, unsigned codePage);
#endif

// The platform's part: starts the program with its streams connected, waits
// for its end and gives its exit status.
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& inputFile, const std::filesystem::path& outputFile,
             const std::filesystem::path& errorFile, OutputTo output);

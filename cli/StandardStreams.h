// SPDX-License-Identifier: MIT
// What tarnwick-list needs of its platform: its command line, its own folder,
// the standard streams, written as UTF-8 text, and an end without delay.
#pragma once

#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The reader of standard output has gone, as when `head` has read enough.
class BrokenPipe : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Makes a closed pipe an error of the write instead of a signal.
void PrepareStandardStreams();

// The arguments after the program's name: UTF-8 on Windows, whatever the code
// page; the bytes as given elsewhere.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The file an argument names.
std::filesystem::path PathFromArgument(const std::string& argument);

// A path as UTF-8 text on Windows, its bytes elsewhere.
std::string PathText(const std::filesystem::path& path);

// Standard input as bytes, untranslated on Windows too. Throws
// std::system_error when the program was started without one.
std::istream& StandardInput();

// The folder of the running executable, never the current directory: as the
// system knows it, or std::runtime_error.
std::filesystem::path ProgramFolder();

// Writes all of `text`. Throws BrokenPipe when the reader has gone, and
// std::runtime_error with the system's reason for any other failure.
void WriteStandardOutput(std::string_view text);

// For messages: a failure here has nowhere left to be reported.
void WriteStandardError(std::string_view text) noexcept;

// A message on standard error, after the program's name.
inline void Say(const std::string& message) {
    WriteStandardError("tarnwick-list: " + message + "\n");
}

// Ends the process with `status` at once, whatever its other threads are
// doing; the streams are written through, so nothing waits in a buffer.
[[noreturn]] void EndNow(int status) noexcept;

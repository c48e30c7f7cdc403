// SPDX-License-Identifier: MIT
// Standard streams, command line and program folder on Linux.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <system_error>

#include "cli/StandardStreams.h"

namespace {

// Every byte to `fd`; the error number of a failed write, or 0.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

std::filesystem::path PathFromArgument(const std::string& argument) { return argument; }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::istream& StandardInput() {
    if (::fcntl(STDIN_FILENO, F_GETFD) < 0) throw std::system_error(errno, std::generic_category());
    return std::cin;
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) return file.parent_path();
    // The folder decides which library is loaded: no guess from the command
    // line or the current directory, which the caller chooses.
    std::error_code ignored;
    if (!std::filesystem::exists("/proc/self", ignored)) {
        throw std::runtime_error(
            "cannot find the program's own folder because /proc is not mounted");
    }
    throw std::runtime_error("cannot find the program's own folder: " + error.message());
}

void WriteStandardOutput(std::string_view text) {
    const int error = WriteAll(STDOUT_FILENO, text);
    if (error == EPIPE) throw BrokenPipe("the reader of standard output has gone");
    if (error != 0) {
        throw std::runtime_error(std::string("cannot write to standard output: ") +
                                 std::strerror(error));
    }
}

void WriteStandardError(std::string_view text) noexcept { WriteAll(STDERR_FILENO, text); }

void EndNow(int status) noexcept { ::_exit(status); }

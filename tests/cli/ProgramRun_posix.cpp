// SPDX-License-Identifier: MIT
// Runs a program through posix_spawn, for Linux.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/cli/ProgramRun.h"

// Queues the redirections of the three streams as spawn file actions, which the child carries out
// before the program begins, then spawns it with this process's environment and waits for it. A
// failed pipe2, spawn or wait is thrown as std::runtime_error.
extern char** environ;

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& inputFile, const std::filesystem::path& outputFile,
             const std::filesystem::path& errorFile, OutputTo output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string input = inputFile.empty() ? "/dev/null" : inputFile.string();
    if (inputFile == ClosedInput) {
        posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int pipeEnds[2] = {-1, -1};
    switch (output) {
        case OutputTo::File:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
            break;
        case OutputTo::ClosedPipe:
            // O_CLOEXEC keeps the original descriptors out of the program; the copy that dup2 puts
            // on standard output does not carry the flag and stays open.
            if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
            ::close(pipeEnds[0]);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
            break;
        case OutputTo::Unwritable:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
            break;
    }
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must be complete by now and outlive the
    // spawn.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);
    // posix_spawn returns the error number rather than setting errno.
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program.string() + ": " +
                                 std::strerror(spawned));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handled here may interrupt the wait, which is then taken up again.
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    // An end by SIGPIPE, signal 13, gives 128 + 13 = 141; a plain exit with 3 gives 3.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

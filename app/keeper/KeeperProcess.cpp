// SPDX-License-Identifier: MIT
// What both clipboard keepers do as processes.
#include "app/keeper/KeeperProcess.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/keeper/KeptText.h"

void LeaveTheTerminal() {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    if (getsid(0) != getpid()) setsid();
}

std::string ReadStandardInput() {
    std::string bytes;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count == 0) return bytes;
        if (count < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("cannot read the text: ") + std::strerror(errno));
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
        if (bytes.size() > 2 * MaxKeptTextBytes + 64)
            throw std::runtime_error("the text is too long");
    }
}

void SayServingAndDetach() {
    const int answer = dup(STDIN_FILENO);
    // From here on the keeper answers to no terminal: closing the terminal
    // that started the program, or the program's pipes, leaves it alone.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
        if (null > 2) close(null);
    }
    if (answer >= 0) {
        [[maybe_unused]] const ssize_t told = write(answer, "K", 1);
        close(answer);
    }
}

int KeeperMain(const char* name, int (*run)(int, char*[]), int argc, char* argv[]) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", name, error.what());
        return 1;
    }
}

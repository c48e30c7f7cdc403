// SPDX-License-Identifier: MIT
// What both clipboard keepers do as processes: leave the program's terminal,
// take the text from standard input, and say once they serve it.
#pragma once

#include <string>

// Runs `run`; an exception ends the keeper with its message, after `name`,
// on standard error and exit status 1.
int KeeperMain(const char* name, int (*run)(int, char*[]), int argc, char* argv[]);

// Ignores the hang-up of the program's terminal and the end of a reader's
// pipe, in a session of its own.
void LeaveTheTerminal();

// Standard input up to its end; throws for more than a kept text can be.
std::string ReadStandardInput();

// Writes "K" back on standard input's socket once the standard streams go
// to /dev/null, so that whoever reads the word finds the keeper detached.
// Should the program have stopped waiting, the keeper serves all the same.
void SayServingAndDetach();

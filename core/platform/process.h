// Running a program to its end and collecting what it prints: the one way
// Quarn starts a program it waits for (git, ssh and sftp). The
// program is found on the executable search path and gets its arguments as
// a list, never through a shell; its standard input is the null device; it
// starts without a console window where the system has such a thing.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/platform/error.h"

namespace quarn::platform {

struct RunRequest {
  std::string program;            // a name looked up on this process's PATH, or a path
  std::vector<std::string> args;  // the arguments after the program name
  bool capture_stderr = false;    // otherwise standard error goes to the null device
  std::string working_folder;     // empty: this process's own
  std::vector<std::string> env;   // "NAME=value" pairs set over the inherited environment
  // Zero: none. Past it the program is ended (where the system keeps a
  // program together with what it started, as Windows' jobs do, all of
  // them, so nothing left holding its output keeps the run waiting) and the
  // run answers with what it had printed by then.
  std::chrono::milliseconds time_limit{0};
};

struct SpawnResult {
  int exit_code = -1;      // the program's exit code; -1 when a signal ended it
  std::string out;         // all of its standard output
  std::string err;         // all of its standard error, when captured
  bool timed_out = false;  // ended at the time limit; exit_code is then -1
};

// Starts the program, reads its output to the end (any amount, both streams
// at once) or to the time limit, and waits for it, so no finished child is
// ever left behind. Fails
// only when the program cannot be started: not found, not executable, or a
// working folder that cannot be entered.
Result<SpawnResult> run_program(const RunRequest& request);

}  // namespace quarn::platform

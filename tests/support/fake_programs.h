// Small programs put on PATH for a test in place of editors, terminals and
// desktop handlers. Each records how it was started (its arguments, working
// folder, standard streams, session, open descriptors and environment) in a
// file, which the test waits for and reads.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace quarn::testing {

struct Record {
  pid_t pid = 0;
  std::string cwd;
  std::string stdin_target, stdout_target, stderr_target;  // what fds 0-2 point at
  pid_t session = 0;
  std::vector<int> fds;           // its open descriptors when it started
  std::string ignored, blocked;   // SigIgn and SigBlk of /proc/PID/status
  std::vector<std::string> env;   // "NAME=value", as it was started
  std::vector<std::string> args;  // after the program name
};

class FakePrograms {
 public:
  explicit FakePrograms(const TempDir& tmp);

  // The folder to put on PATH.
  const std::string& bin() const { return bin_; }
  // A program `name` in bin() that records its start; answers its path.
  std::string add(const std::string& name);
  // Any file `name` in bin(), with these contents and mode.
  std::string add_file(const std::string& name, const std::string& content, unsigned mode);

  // The record of the program `name`, once it has written it.
  Record wait_for(const std::string& name) const;

 private:
  std::string bin_;
  std::string records_;
};

// Waits until the process `pid` has gone from the process table; false
// when it stays, as a zombie that nobody reaps does.
bool reaped(pid_t pid);

}  // namespace quarn::testing

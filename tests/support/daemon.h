// A server program run for a test (sshd, a session bus): started directly,
// optionally as another user, known to be ready once it printed a given
// text, and stopped by its process id. Its output is kept for the message
// of a test that fails.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarn::testing {

struct DaemonOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string ready_text;         // printed on standard output or error once it serves
  uid_t uid = 0;                  // run as this user and group when not 0 (needs root)
  gid_t gid = 0;
};

class Daemon {
 public:
  // Starts the program and waits until it printed the ready text; throws
  // with everything it printed when it ends before that.
  explicit Daemon(const DaemonOptions& options);
  ~Daemon();  // stops it: SIGTERM to its id, then waits for it
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  pid_t pid() const { return pid_; }
  std::string output() const;  // what it printed so far

 private:
  void drain(int fd);

  pid_t pid_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::string output_;
};

}  // namespace quarn::testing

// POSIX: the child started as spawn.h starts every child (the null device
// for input, one close-on-exec pipe per captured stream, every other
// descriptor closed), the pipes read until their end or the time limit, then
// waitpid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/platform/posix/spawn.h"
#include "core/platform/posix/unique_fd.h"
#include "core/platform/process.h"

extern char** environ;

namespace quarn::platform {
namespace {

using posix::UniqueFd;

// Close-on-exec, so a child that another thread starts at the same moment
// never inherits our write end and holds the pipe open.
Status make_pipe(UniqueFd& read_end, UniqueFd& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return last_error();
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
  return success();
}

// Our environment with the request's "NAME=value" pairs put over it.
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
  auto name_of = [](std::string_view pair) { return pair.substr(0, pair.find('=')); };
  std::vector<std::string> merged;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& o : overrides) replaced = replaced || name_of(o) == name_of(*e);
    if (!replaced) merged.emplace_back(*e);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

// Appends one read's worth; false at the end of the stream or on an error,
// after which the stream is closed (the child then sees a broken pipe).
bool read_some(UniqueFd& from, std::string& into) {
  char buf[65536];
  ssize_t n;
  do {
    n = ::read(from.get(), buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n > 0) {
    into.append(buf, static_cast<size_t>(n));
    return true;
  }
  from.reset();
  return false;
}

using Clock = std::chrono::steady_clock;

// Milliseconds for poll until the deadline (-1: none), rounded up so the
// deadline has passed when poll says it has.
int wait_ms(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

// Reads both streams as data arrives, so a child that fills one pipe while
// we would be waiting on the other never stalls. False when the deadline
// came first.
bool drain(UniqueFd& out, std::string& out_text, UniqueFd& err, std::string& err_text,
           const std::optional<Clock::time_point>& deadline) {
  while (out.ok() || err.ok()) {
    pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};  // poll skips a closed (-1) one
    int ready = poll(fds, 2, wait_ms(deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      out.reset();
      err.reset();
      return true;
    }
    if (ready == 0) return false;
    if (fds[0].revents) read_some(out, out_text);
    if (fds[1].revents) read_some(err, err_text);
  }
  return true;
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return last_error();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Result<SpawnResult> run_program(const RunRequest& request) {
  UniqueFd out_read, out_write, err_read, err_write;
  if (Status s = make_pipe(out_read, out_write); !s) return s.error();
  if (request.capture_stderr) {
    if (Status s = make_pipe(err_read, err_write); !s) return s.error();
  }

  std::vector<std::string> env_text;
  char** envp = environ;
  std::vector<char*> env_pointers;
  if (!request.env.empty()) {
    env_text = merged_environment(request.env);
    env_pointers = posix::c_strings(nullptr, env_text);
    envp = env_pointers.data();
  }

  auto pid = posix::start_child({.program = request.program,
                                 .args = request.args,
                                 .envp = envp,
                                 .output = out_write.get(),
                                 .error = request.capture_stderr ? err_write.get() : -1,
                                 .working_folder = request.working_folder});
  if (!pid) return pid.error();
  out_write.reset();
  err_write.reset();

  SpawnResult result;
  std::optional<Clock::time_point> deadline;
  if (request.time_limit.count() > 0) deadline = Clock::now() + request.time_limit;
  if (!drain(out_read, result.out, err_read, result.err, deadline)) {
    // Only the program itself is ended: whatever it started is not ours to
    // end, and may keep the pipes open, so they are left to it.
    kill(*pid, SIGKILL);
    out_read.reset();
    err_read.reset();
    result.timed_out = true;
  }
  auto code = wait_for(*pid);
  if (!code) return code.error();
  result.exit_code = result.timed_out ? -1 : *code;
  return result;
}

}  // namespace quarn::platform

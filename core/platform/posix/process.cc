// POSIX: posix_spawnp with the child's streams arranged by file actions (the
// null device for input, one close-on-exec pipe per captured stream, every
// other descriptor closed), default signal handling in the child, the pipes
// read until their end, then waitpid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/platform/process.h"
#include "core/platform/posix/spawn.h"
#include "core/platform/posix/unique_fd.h"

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

// Reads both streams as data arrives, so a child that fills one pipe while
// we would be waiting on the other never stalls.
void drain(UniqueFd& out, std::string& out_text, UniqueFd& err, std::string& err_text) {
  while (out.ok() || err.ok()) {
    if (!out.ok()) {
      read_some(err, err_text);
      continue;
    }
    if (!err.ok()) {
      read_some(out, out_text);
      continue;
    }
    pollfd fds[2] = {{out.get(), POLLIN, 0}, {err.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      out.reset();
      err.reset();
      return;
    }
    if (fds[0].revents) read_some(out, out_text);
    if (fds[1].revents) read_some(err, err_text);
  }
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

  posix::SpawnFileActions files;
  posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files.actions, out_write.get(), 1);
  if (request.capture_stderr) {
    posix_spawn_file_actions_adddup2(&files.actions, err_write.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (!request.working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&files.actions, request.working_folder.c_str());
  }
  // Descriptors other threads opened without close-on-exec stay ours.
  posix_spawn_file_actions_addclosefrom_np(&files.actions, 3);

  posix::SpawnAttributes attributes;
  std::vector<char*> argv = posix::c_strings(&request.program, request.args);
  std::vector<std::string> env_text;
  char** envp = environ;
  std::vector<char*> env_pointers;
  if (!request.env.empty()) {
    env_text = merged_environment(request.env);
    env_pointers = posix::c_strings(nullptr, env_text);
    envp = env_pointers.data();
  }

  pid_t pid = 0;
  int failed = posix_spawnp(&pid, request.program.c_str(), &files.actions, &attributes.attr, argv.data(), envp);
  if (failed != 0) return OsError{failed};
  out_write.reset();
  err_write.reset();

  SpawnResult result;
  drain(out_read, result.out, err_read, result.err);
  auto code = wait_for(pid);
  if (!code) return code.error();
  result.exit_code = *code;
  return result;
}

}  // namespace quarn::platform

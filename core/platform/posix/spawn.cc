// POSIX: vfork and exec by hand, as posix_spawn has no way to set a limit in
// the child. vfork, as posix_spawn itself does, because a fork copies the
// page tables and makes every page the other threads write a copy: with
// fork, probing 200 repositories took three times as long. The child shares
// our memory until its exec, so it writes nothing but its own stack and runs
// only async-signal-safe calls (another thread may hold a lock of the
// allocator): all it needs is made before, and a failure travels back as the
// errno through a close-on-exec pipe, which reads as empty once the program
// runs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/platform/posix/spawn.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform::posix {
namespace {

// Puts `fd` at `target`.
void place(int fd, int target) {
  while (dup2(fd, target) < 0 && errno == EINTR) {
  }
}

[[noreturn]] void fail_child(int report) {
  int error = errno;
  while (write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// The child's side: nothing here allocates or takes a lock.
[[noreturn]] void become(const ChildStart& start, char* const* argv, const std::vector<char*>& candidates, int null_fd,
                         int report, const struct rlimit* limit) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &default_action, nullptr);
  if (start.new_session) setsid();

  // Each source first moves above 2, so no placement overwrites a later one's.
  int sources[3] = {start.input, start.output, start.error};
  for (int& fd : sources) {
    fd = fcntl(fd < 0 ? null_fd : fd, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) fail_child(report);
  }
  for (int i = 0; i < 3; ++i) place(sources[i], i);
  if (!start.working_folder.empty() && chdir(start.working_folder.c_str()) != 0) fail_child(report);
  if (limit) setrlimit(RLIMIT_NOFILE, limit);
  // Every descriptor above 2 goes, but the report pipe, which exec closes.
  if (report > 3) close_range(3, static_cast<unsigned>(report) - 1, 0);
  close_range(static_cast<unsigned>(report) + 1, ~0u, 0);

  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);

  // As execvp: a candidate that is missing or not a folder tries the next;
  // one we may not run is remembered; any other failure ends the search.
  int error = ENOENT;
  bool denied = false;
  for (char* path : candidates) {
    if (!path) break;
    execve(path, argv, start.envp);
    if (errno == EACCES) {
      denied = true;
    } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV && errno != ETIMEDOUT) {
      error = errno;
      break;
    }
  }
  errno = error == ENOENT && denied ? EACCES : error;
  fail_child(report);
}

}  // namespace

std::vector<std::string> path_candidates(const std::string& name) {
  if (name.find('/') != std::string::npos) return {name};
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  while (true) {
    size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    out.push_back(folder.empty() ? name : std::string(folder) + "/" + name);
    if (colon == std::string_view::npos) return out;
    rest.remove_prefix(colon + 1);
  }
}

Result<pid_t> start_child(const ChildStart& start) {
  if (start.program.empty()) return OsError{ENOENT};
  std::vector<std::string> paths = path_candidates(start.program);
  std::vector<char*> candidates = c_strings(nullptr, paths);
  std::vector<char*> argv = c_strings(&start.program, start.args);

  UniqueFd null_fd(open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_fd.ok()) return last_error();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return last_error();
  UniqueFd report_read(fds[0]), report_write(fds[1]);

  struct rlimit limit;
  const struct rlimit* give_back = open_file_limit_for_children(limit) ? &limit : nullptr;

  // Every signal stays blocked until the child has set its handlers back to
  // the default, so none of ours runs in it.
  sigset_t all, old_mask;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old_mask);
  pid_t pid = vfork();
  if (pid == 0) become(start, argv.data(), candidates, null_fd.get(), report_write.get(), give_back);
  int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (pid < 0) return OsError{fork_error};
  report_write.reset();

  int child_error = 0;
  ssize_t got;
  do {
    got = read(report_read.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return pid;
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return OsError{child_error};
}

}  // namespace quarn::platform::posix

// POSIX: the detached launch, started as spawn.h starts every child. The
// child gets its own session (a terminal's hang-up or our process group's
// signals never reach it), the null device for its streams and the
// environment this process started with (see environment.h). A small
// thread per child waits for it, so the finished child never stays as a
// zombie; SIGCHLD is left alone, since ignoring it would take the exit codes
// from every other wait in this process (git, ssh, sftp).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "core/platform/environment.h"
#include "core/platform/launch.h"
#include "core/platform/posix/spawn.h"

namespace quarn::platform {
namespace {

void reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Status launch_detached(const LaunchRequest& request) {
  const std::vector<std::string> environment = user_environment();
  std::vector<char*> envp = posix::c_strings(nullptr, environment);
  auto pid = posix::start_child({.program = request.program,
                                 .args = request.args,
                                 .envp = envp.data(),
                                 .working_folder = request.working_folder,
                                 .new_session = true});
  if (!pid) return pid.error();

  try {
    std::thread(reap, *pid).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child runs all the same, and stays a zombie
    // only until this process ends. Failing the launch would be wrong, as
    // the program is already on screen.
  }
  return success();
}

std::string find_on_path(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  for (const std::string& candidate : posix::path_candidates(name)) {
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

}  // namespace quarn::platform

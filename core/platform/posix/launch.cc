// POSIX: the detached launch through posix_spawnp. The child gets its own
// session (a terminal's hang-up or our process group's signals never reach
// it), the null device for its streams, no descriptor above 2, and default
// signal handling with nothing blocked, and the environment this process
// started with (see environment.h). A small thread per child waits for
// it, so the finished child never stays as a zombie; SIGCHLD is left alone,
// since ignoring it would take the exit codes from every other wait in this
// process (git, ssh, scp).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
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
  posix::SpawnFileActions files;
  posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
  if (!request.working_folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&files.actions, request.working_folder.c_str());
  }
  posix_spawn_file_actions_addclosefrom_np(&files.actions, 3);

  posix::SpawnAttributes attributes(POSIX_SPAWN_SETSID);
  std::vector<char*> argv = posix::c_strings(&request.program, request.args);
  const std::vector<std::string> environment = user_environment();
  std::vector<char*> envp = posix::c_strings(nullptr, environment);

  // glibc reports a failed exec (ENOENT, EACCES, ENOEXEC) or a folder that
  // cannot be entered as posix_spawnp's own result, before it returns.
  pid_t pid = 0;
  int failed = posix_spawnp(&pid, request.program.c_str(), &files.actions, &attributes.attr, argv.data(), envp.data());
  if (failed != 0) return OsError{failed};

  try {
    std::thread(reap, pid).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the child runs all the same, and stays a zombie
    // only until this process ends. Failing the launch would be wrong, as
    // the program is already on screen.
  }
  return success();
}

std::string find_on_path(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  // Without PATH the launch searches the system's default folders.
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/bin:/usr/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    // An empty entry is the current folder, as for the launch itself.
    std::string candidate = folder.empty() ? name : std::string(folder) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace quarn::platform

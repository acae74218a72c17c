// Test servers: fork and exec, a pipe read until the ready text, then a
// reader thread so the server never blocks on a full pipe.
#include "tests/support/daemon.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quarn::testing {

Daemon::Daemon(const DaemonOptions& options) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv;
  for (const std::string& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(fds[1], 1);
    dup2(fds[1], 2);
    if (options.uid != 0) {
      if (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0 || setuid(options.uid) != 0) _exit(126);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);

  // Read until the ready text shows; the rest is read by a thread, so the
  // program never blocks on a full pipe.
  std::string seen;
  char buf[4096];
  while (seen.find(options.ready_text) == std::string::npos) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fds[0]);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error(options.argv[0] + " ended before it was ready:\n" + seen);
    }
    seen.append(buf, static_cast<size_t>(n));
  }
  output_ = seen;
  reader_ = std::thread(&Daemon::drain, this, fds[0]);
}

void Daemon::drain(int fd) {
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buf, static_cast<size_t>(n));
  }
  close(fd);
}

std::string Daemon::output() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return output_;
}

Daemon::~Daemon() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  // The pipe ends once every process that shares it (a server's children
  // serving connections included) has gone.
  if (reader_.joinable()) reader_.join();
}

}  // namespace quarn::testing

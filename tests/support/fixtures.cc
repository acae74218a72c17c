/*
 * Real files and processes for tests: a temporary folder that is opened up and removed at the end,
 * environment and open-file-limit changes that destructors undo, deep folder chains built one
 * level at a time relative to the parent, and child processes whose output comes back through a
 * pipe. Both child helpers follow the same order: make a close-on-exec pipe, fork, let the child
 * write to the write end, drop the parent's write end, read until every writer has closed, then
 * wait for the child's status.
 */
#include "tests/support/fixtures.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/platform/posix/unique_fd.h"

namespace fs = std::filesystem;

namespace quarn::testing {
namespace {

using platform::posix::UniqueFd;

// Each end is owned by a UniqueFd, so any end still open is closed when the Pipe leaves scope or
// its end is reset.
struct Pipe {
  UniqueFd read, write;
};

// Close-on-exec both ways: a child gets the end it needs through dup2.
Pipe make_pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Everything read from `fd` until every writer has closed it.
std::string read_to_end(int fd) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp fills in the trailing XXXXXX inside the buffer it is given, so the final name is read
  // back from `base` only after the call.
  std::string base = (fs::temp_directory_path() / "quarn-test-XXXXXX").string();
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  path_ = base;
  // mkdtemp creates the folder as 0700; 0755 lets a child that run_unprivileged has switched to
  // another user reach the files below it.
  chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
  // Every filesystem call here reports through `ec` rather than throwing, so the destructor never
  // throws; a failed step of the iterator ends the loop.
  std::error_code ec;
  // Folders a test made unreadable must be opened up before they can go.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symbolic links are skipped because chmod follows them and would change a folder outside this
    // tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
  }
  // The iterator never visits the root itself, so a root a test made unreadable is opened up here
  // before removal.
  chmod(path_.c_str(), 0755);
  fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
  // The old value is copied into `old_` before setenv runs, because setenv may invalidate the
  // pointer that getenv returned.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

// A variable that was unset before the scope is unset again here, not set to an empty value.
ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedFileLimit::ScopedFileLimit(unsigned long soft) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("getrlimit failed");
  old_ = limit.rlim_cur;
  // Only the soft limit changes; the hard limit goes back to setrlimit exactly as getrlimit read
  // it.
  limit.rlim_cur = soft;
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

ScopedFileLimit::~ScopedFileLimit() {
  struct rlimit limit;
  // Results are ignored so that the destructor cannot throw.
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = old_;
  setrlimit(RLIMIT_NOFILE, &limit);
}

namespace {

void write_at(int dir, const char* name, const std::string& content) {
  // O_EXCL makes this fail when the name already exists, so building a chain over an existing one
  // throws instead of overwriting it. A short write also counts as a failure.
  platform::posix::UniqueFd file(openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!file.ok() || write(file.get(), content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    throw std::runtime_error(std::string("cannot write ") + name);
  }
}

}  // namespace

void make_chain(const std::string& root, int levels, const std::string& name, bool beside) {
  make_dirs(root);
  platform::posix::UniqueFd at(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // For example, levels 2, name "d" and `beside` set give root/f, root/leaf/g, root/d/f,
  // root/d/leaf/g and root/d/d/bottom.txt. Only one level's descriptor is open at a time.
  for (int i = 0; i < levels && at.ok(); ++i) {
    if (beside) {
      write_at(at.get(), "f", "x");
      if (mkdirat(at.get(), "leaf", 0755) != 0) throw std::runtime_error("cannot make leaf");
      platform::posix::UniqueFd leaf(openat(at.get(), "leaf", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      write_at(leaf.get(), "g", "yy");
    }
    if (mkdirat(at.get(), name.c_str(), 0755) != 0) throw std::runtime_error("cannot make a level");
    // The openat argument is evaluated before reset closes the parent, so the parent descriptor is
    // still valid when it is used.
    at.reset(openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!at.ok()) throw std::runtime_error("cannot open a level");
  write_at(at.get(), "bottom.txt", "deep");
}

std::string read_chain_bottom(const std::string& root, int levels, const std::string& name) {
  platform::posix::UniqueFd at(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int i = 0; i < levels && at.ok(); ++i)
    at.reset(openat(at.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Returns marker texts instead of throwing, so that a test comparing against "deep" shows what
  // went wrong.
  if (!at.ok()) return "(missing folder)";
  platform::posix::UniqueFd file(openat(at.get(), "bottom.txt", O_RDONLY | O_CLOEXEC));
  if (!file.ok()) return "(missing file)";
  // A single read of at most 16 bytes is enough for "deep"; longer contents are cut short.
  char buf[16];
  ssize_t n = read(file.get(), buf, sizeof buf);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

void make_dirs(const std::string& path) { fs::create_directories(path); }

void write_file(const std::string& path, const std::string& content) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  // A missing or unreadable file gives an empty string instead of an exception.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

void make_symlink(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink failed: " + link);
}

bool running_as_root() { return geteuid() == 0; }

// Only a normal exit with code 0 counts; a child killed by a signal is not ok.
bool HelperRun::ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

HelperRun run_self(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // dup2 clears close-on-exec on the new descriptor, so after execve the helper keeps only the
  // write end it holds as standard output.
  Pipe pipe = make_pipe();
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(pipe.write.get(), STDOUT_FILENO);
    char name[] = "quarn_core_tests";
    char* argv[] = {name, nullptr};
    execve("/proc/self/exe", argv, envp.data());
    _exit(127);
  }
  // Without this, the parent would itself hold a writer and read_to_end would never see end of
  // file.
  pipe.write.reset();
  // The helper's own output ends with the helper; a program it started may
  // hold the pipe a moment longer.
  HelperRun run;
  // The pipe is read before waitpid so that a helper which fills the pipe cannot block forever
  // waiting for a reader.
  run.out = read_to_end(pipe.read.get());
  waitpid(child, &run.status, 0);
  return run;
}

std::string run_in_child(const std::string& who, const std::function<bool()>& become,
                         const std::function<std::string()>& body) {
  Pipe pipe = make_pipe();
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    pipe.read.reset();
    // Exit codes 3 (could not become the user) and 4 (write failed) appear in the thrown message
    // as the raw waitpid status, for example 768 for code 3.
    if (!become()) _exit(3);
    std::string result = body();
    size_t done = 0;
    // Loops over partial writes so the whole result reaches the parent before the child exits.
    while (done < result.size()) {
      ssize_t n = write(pipe.write.get(), result.data() + done, result.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    // _exit does not run the exit handlers or flush the stdio buffers of the child's copy of the
    // test program, so they do not run a second time.
    _exit(0);
  }
  pipe.write.reset();
  std::string result = read_to_end(pipe.read.get());
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the child running as " + who + " failed (status " + std::to_string(status) + ")");
  }
  return result;
}

std::string run_unprivileged(const std::function<std::string()>& body) {
  auto become_nobody = [] {
    // When not running as root, nothing changes. Otherwise supplementary groups are dropped first
    // and the gid is set before the uid, because after setuid the process can no longer change its
    // gid.
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
  };
  return run_in_child("an unprivileged user", become_nobody, body);
}

}  // namespace quarn::testing

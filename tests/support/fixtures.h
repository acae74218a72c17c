// Test fixtures on real files: a fresh temporary folder per test, small file
// helpers, and running a piece of a test as an unprivileged user (CI runs as
// root, which reads everything, so permission cases need a real other user).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quarn::testing {

// A fresh folder under the system's temporary folder, readable by every user,
// removed with everything in it (permissions restored first) at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with a relative path.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Sets (or, given nothing, unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Lowers the soft limit of open files for one scope (the hard limit stays),
// so a walk that spends a descriptor per level runs out early.
class ScopedFileLimit {
 public:
  explicit ScopedFileLimit(unsigned long soft);
  ~ScopedFileLimit();
  ScopedFileLimit(const ScopedFileLimit&) = delete;
  ScopedFileLimit& operator=(const ScopedFileLimit&) = delete;

 private:
  unsigned long old_ = 0;
};

// A chain of `levels` folders named `name` below `root` (made as well),
// built relative to each parent, so it may be deeper than any path buffer.
// With `beside`, each level also holds a 1-byte file "f" and a folder
// "leaf" with a 2-byte file "g", so every level has sub-folders waiting
// while a walk goes down; the deepest folder holds "bottom.txt" ("deep").
void make_chain(const std::string& root, int levels, const std::string& name, bool beside);
// The text of "bottom.txt" at the end of such a chain, or why not.
std::string read_chain_bottom(const std::string& root, int levels, const std::string& name);

// Writes `content` to `path`, creating missing parent folders.
void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
void make_dirs(const std::string& path);
void make_symlink(const std::string& target, const std::string& link);

// What a helper run of this test program printed, and how it ended.
struct HelperRun {
  int status = 0;  // as waitpid gives it
  std::string out;
  bool ok() const;
};

// Runs this test program again, with no arguments and exactly `environment`
// ("NAME=value" each), and collects its standard output. Suites whose code
// reads settings once per process run their cases this way.
HelperRun run_self(const std::vector<std::string>& environment);

// Runs `body` in a forked child once `become` (which may change the child's
// user) succeeded, and returns the text the body returned. Throws, naming
// `who`, when the child could not become it or failed.
std::string run_in_child(const std::string& who, const std::function<bool()>& become,
                         const std::function<std::string()>& body);

// Runs `body` in a child process as the unprivileged user "nobody" (uid and
// gid 65534) when the test runs as root; as the current user otherwise. The
// string the body returns comes back; the child's crash or exit fails it.
std::string run_unprivileged(const std::function<std::string()>& body);

// True when run_unprivileged really lowers privileges (running as root).
bool running_as_root();

}  // namespace quarn::testing

// Real repositories for the git suites: git run with no user or system
// configuration, a fixed identity and fixed commit times, so records are
// exact.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/platform/process.h"
#include "tests/support/fixtures.h"

namespace quarn::testing::git_repos {

// Sets a variable for one scope and puts the old value back, so nothing
// leaks into the tests that run after in the same process.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

inline constexpr long kFirst = 1700000000;  // commit times, one per commit made below

// Runs git in `dir` for the fixture: no user or system configuration, a
// fixed identity and fixed commit times, so records are exact.
inline std::string git(const std::string& dir, std::vector<std::string> args, long time = kFirst) {
  platform::RunRequest request{"git",
                               {"-C", dir, "-c", "user.name=Quarn Test", "-c", "user.email=test@quarn.invalid", "-c",
                                "init.defaultBranch=trunk", "-c", "commit.gpgsign=false"}};
  request.args.insert(request.args.end(), args.begin(), args.end());
  const std::string date = std::to_string(time) + " +0000";
  request.env = {"GIT_CONFIG_GLOBAL=/dev/null", "GIT_CONFIG_NOSYSTEM=1", "GIT_AUTHOR_DATE=" + date,
                 "GIT_COMMITTER_DATE=" + date};
  request.capture_stderr = true;
  auto run = platform::run_program(request);
  if (!run) {
    ADD_FAILURE() << "git could not start: " << run.error().message();
    return {};
  }
  if (run->exit_code != 0) ADD_FAILURE() << "git " << args[0] << " failed: " << run->err;
  return run->out;
}

inline void commit(const std::string& dir, const std::string& file, long time) {
  write_file(dir + "/" + file, "content of " + file + " at " + std::to_string(time) + "\n");
  git(dir, {"add", "--", file});
  git(dir, {"commit", "-q", "-m", file}, time);
}

// A repository with one commit of `file` at kFirst.
inline std::string repo(const std::string& dir, const std::string& file = "a.txt") {
  make_dirs(dir);
  git(dir, {"init", "-q"});
  commit(dir, file, kFirst);
  return dir;
}

inline std::string bare(const std::string& dir) {
  make_dirs(dir);
  git(dir, {"init", "-q", "--bare"});
  return dir;
}

}  // namespace quarn::testing::git_repos

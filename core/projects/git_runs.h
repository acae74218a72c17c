// How every git run on a repository is made safe to start: the options and
// the environment that keep git from running any program the repository
// names, the time limit, and the gate that bounds how many run at once.
// The probe, the per-file status, fetch and pull all go through here, so a
// door closed for one is closed for all.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/process.h"

namespace quarn::projects {

// Lets at most `limit` holders through at once. A mutex and a condition,
// not std::counting_semaphore: with GCC 12's library the semaphore's
// waiters wake late, and 200 folders took 1.4 to 1.9 times as long as with
// this gate.
class RunGate {
 public:
  explicit RunGate(unsigned limit) : free_(limit) {}
  void acquire();
  void release();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  unsigned free_;
};

// One folder's runs. Once a run has hit the time limit the folder is taken
// as broken and runs nothing more, so it costs one limit, not one per run.
struct Runs {
  RunGate& gate;
  const std::string& folder;
  std::chrono::milliseconds time_limit;
  bool timed_out = false;
};

// The options in front of every question: accept repositories of any owner
// and close each door through which the repository's config runs a program.
std::vector<std::string> neutral_options();

// The environment of every question: no optional locks, and with
// `transport` false no transport at all.
std::vector<std::string> neutral_environment(bool transport = false);

// One run of git in `folder` with the neutral options, `question` after
// them and `environment` over the inherited one. Nothing when git cannot
// start or the folder has run out of time already; standard error is kept.
std::optional<platform::SpawnResult> git_run(Runs& runs, const std::string& folder,
                                             const std::vector<std::string>& question,
                                             std::vector<std::string> environment);

// Standard output of a run that exited with 0; nothing otherwise.
std::optional<std::string> git_output_in(Runs& runs, const std::string& folder,
                                         const std::vector<std::string>& question,
                                         std::vector<std::string> environment = neutral_environment());

// Adds to `environment` the overrides that empty every filter driver the
// repository's config defines (and that of each checked-out submodule),
// which git then takes as no filter. False when a submodule lies too deep
// or the index could not be read: a status must then stay out of the
// submodules' own changes. Without `submodules` only the repository's own
// drivers are asked for (one run, not one per submodule and a listing of
// the whole index), and the answer is false.
bool add_filter_overrides(Runs& runs, std::vector<std::string>& environment, bool submodules = true);

// Adds "NAME.KEY=value" config overrides to `environment` as
// GIT_CONFIG_KEY/VALUE pairs (which take names of any spelling, where "-c"
// would stop at the first "="), keeping GIT_CONFIG_COUNT right.
void add_config_overrides(std::vector<std::string>& environment,
                          const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace quarn::projects

// project_info: the five git questions per folder, how their answers become
// fields, the record's JSON writer, and one thread per requested folder.
#include "core/projects/git_probe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "core/platform/dir.h"
#include "core/platform/process.h"
#include "core/projects/detector.h"
#include "core/projects/git_answers.h"

namespace quarn::projects {
namespace {

// How many git processes of one call run at once. Starting a program costs
// mostly processor time, so a few more than the cores only queue up in the
// scheduler: on two cores two at a time finish 200 folders a fifth sooner
// than all at once. Each call has its own gate, so a git that runs to its
// time limit holds up its own reply and nothing else.
// A mutex and a condition, not std::counting_semaphore: with GCC 12's
// library the semaphore's waiters wake late, and 200 folders took 1.4 to 1.9
// times as long as with this gate.
class RunGate {
 public:
  explicit RunGate(unsigned limit) : free_(limit) {}

  void acquire() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return free_ > 0; });
    --free_;
  }

  void release() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    ready_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  unsigned free_;
};

unsigned runs_at_once() { return std::max(2u, std::thread::hardware_concurrency()); }

// What keeps git from running a program that the probed repository names.
// A folder unpacked from an archive or cloned by someone else brings its own
// config, hooks and attributes, and "safe.directory=*" has switched off git's
// ownership guard, so the probe closes each door itself:
//  - core.fsmonitor: status would run its hook command (or start a daemon);
//  - core.hooksPath: post-index-change runs whenever status rewrites the
//    index (git reads no hook below a path that is not a folder);
//  - log.showSignature: log would run gpg.program, or the ssh or x509 one,
//    to check a signed HEAD;
//  - filter drivers, which attributes name and config defines: see
//    repository_filters.
// Config given on the command line outranks every file, included ones too,
// and git hands it on to the git it runs inside each submodule to learn
// whether that submodule has changes of its own.
constexpr const char* kNoPrograms[] = {"-c", "core.fsmonitor=false",   "-c", "core.hooksPath=/dev/null",
                                       "-c", "log.showSignature=false"};

// The environment of every run. No optional locks: status neither rewrites
// the index nor holds .git/index.lock while the user's own git may want it.
// No transport at all: a partial clone that misses an object would fetch it
// lazily, running core.sshCommand, an "ext::" command, a remote upload-pack
// or a credential helper of the repository's choosing.
std::vector<std::string> probe_environment() { return {"GIT_OPTIONAL_LOCKS=0", "GIT_ALLOW_PROTOCOL="}; }

// How long one git run may take: long enough for the status of a large
// working copy on a slow disk, short enough to wait for, since the reply of
// a call waits for its slowest folder. A hostile repository can keep git
// waiting for ever: an included config file, a HEAD, an index or a
// .gitignore that is a FIFO nobody writes.
constexpr std::chrono::seconds kGitTimeLimit{5};

// One folder's runs. Once a run has hit the time limit the folder is taken
// as broken and runs nothing more, so it costs one limit, not one per run.
struct Runs {
  RunGate& gate;
  const std::string& folder;
  bool timed_out = false;
};

// git's standard output as it came, or nothing when it cannot be started,
// exits with a code other than 0 or runs out of time. The "-c" pair lets git
// read repositories owned by another user; "-C" runs it in the folder
// without moving this process.
std::optional<std::string> git_output_in(Runs& runs, const std::string& folder,
                                         const std::vector<const char*>& question,
                                         std::vector<std::string> environment = probe_environment()) {
  if (runs.timed_out) return std::nullopt;
  platform::RunRequest request{"git", {"-c", "safe.directory=*"}};
  request.args.insert(request.args.end(), std::begin(kNoPrograms), std::end(kNoPrograms));
  request.args.insert(request.args.end(), {"-C", folder});
  request.args.insert(request.args.end(), question.begin(), question.end());
  request.env = std::move(environment);
  request.time_limit = kGitTimeLimit;
  runs.gate.acquire();
  auto run = platform::run_program(request);
  runs.gate.release();
  if (run && run->timed_out) runs.timed_out = true;
  if (!run || run->exit_code != 0) return std::nullopt;
  return std::move(run->out);
}

std::optional<std::string> git_output(Runs& runs, const std::vector<const char*>& question,
                                      std::vector<std::string> environment = probe_environment()) {
  return git_output_in(runs, runs.folder, question, std::move(environment));
}

// A filter driver runs whatever its config entries say whenever status must
// read a file whose attributes name it, and the names are the repository's
// own choice. So the probe first asks git which drivers the repository's
// config (with everything it includes) defines, and that of every submodule
// status will look into, then runs status with each of them emptied, which
// git takes as no filter. Drivers of the user's own and the system's config
// (a large-file tool, say) keep working. The overrides travel as
// GIT_CONFIG_KEY/VALUE pairs, which take a name of any spelling, where "-c"
// would stop at its first "=", and which git hands on to submodules too.
void add_filters(Runs& runs, const std::string& folder, std::vector<std::string>& drivers) {
  // "-z": pairs of scope and name, each ended by a NUL; exit code 1 is "none".
  auto listed =
      git_output_in(runs, folder, {"config", "-z", "--show-scope", "--name-only", "--get-regexp", "^filter\\."});
  if (!listed) return;
  for (std::string& driver : repository_filter_drivers(*listed)) {
    if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) drivers.push_back(std::move(driver));
  }
}

// How deep submodules inside submodules are followed for their filters. A
// deeper one costs only the count of changes inside submodules, never a run
// of its programs: see status_question.
constexpr int kSubmoduleDepth = 4;

// The drivers of `folder` and of each checked-out submodule below it: the
// index names a submodule as an entry of mode 160000 ("-z --stage": mode,
// object, stage, a tab, the path, a NUL). False when a checked-out
// submodule lies deeper than kSubmoduleDepth, or the index cannot be read.
bool add_filters_with_submodules(Runs& runs, const std::string& folder, std::vector<std::string>& drivers, int depth) {
  add_filters(runs, folder, drivers);
  bool complete = true;
  auto staged = git_output_in(runs, folder, {"ls-files", "-z", "--stage"});
  if (!staged) return false;  // submodules unknown: status must not look inside any
  std::string_view rest = *staged;
  while (!rest.empty()) {
    size_t end = rest.find('\0');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos || !line.starts_with("160000 ")) continue;
    std::string sub = platform::join(folder, line.substr(tab + 1));
    if (!platform::metadata(platform::join(sub, ".git"), /*follow=*/true).ok()) continue;
    if (depth + 1 > kSubmoduleDepth) return false;
    complete = add_filters_with_submodules(runs, sub, drivers, depth + 1) && complete;
  }
  return complete;
}

// The status question and its environment. Should submodules nest deeper
// than kSubmoduleDepth, status leaves the changes inside submodules alone
// (a new commit checked out in one still counts) rather than run git there
// with drivers nobody emptied.
std::pair<std::vector<const char*>, std::vector<std::string>> status_question(Runs& runs) {
  std::vector<std::string> environment = probe_environment();
  std::vector<std::string> drivers;
  bool complete = add_filters_with_submodules(runs, runs.folder, drivers, 0);
  size_t count = 0;
  for (const std::string& driver : drivers) {
    // An emptied driver that is also "required" would fail every read.
    for (auto [key, value] : {std::pair{"clean", ""}, {"smudge", ""}, {"process", ""}, {"required", "false"}}) {
      environment.push_back("GIT_CONFIG_KEY_" + std::to_string(count) + "=filter." + driver + "." + key);
      environment.push_back("GIT_CONFIG_VALUE_" + std::to_string(count) + "=" + value);
      ++count;
    }
  }
  if (count > 0) environment.push_back("GIT_CONFIG_COUNT=" + std::to_string(count));
  std::vector<const char*> question = {"status", "--porcelain"};
  if (!complete) question.push_back("--ignore-submodules=dirty");
  return {std::move(question), std::move(environment)};
}

ProjectInfo probe_folder(RunGate& gate, const std::string& folder) {
  ProjectInfo info;
  info.path = folder;
  info.kind = detect_project(folder);
  info.git = platform::metadata(platform::join(folder, ".git"), /*follow=*/true).ok();
  if (!info.git) return info;  // a folder inside someone else's repository stays out of it
  Runs runs{gate, folder};
  GitAnswers answers;
  answers.branch = git_output(runs, {"branch", "--show-current"});
  auto [status, status_env] = status_question(runs);
  answers.status = git_output(runs, status, std::move(status_env));
  answers.last_commit = git_output(runs, {"log", "-1", "--format=%ct"});
  answers.remote = git_output(runs, {"remote", "get-url", "origin"});
  answers.ahead = git_output(runs, {"rev-list", "--count", "@{u}..HEAD"});
  read_git_answers(answers, info);
  if (runs.timed_out) {
    // A repository that keeps git waiting answers as one git cannot read,
    // not with half of its answers.
    return ProjectInfo{.path = info.path, .kind = info.kind, .git = true, .git_unknown = true};
  }
  // Without an answer to status, the 0 changes and the missing remote are
  // not facts about the working copy.
  info.git_unknown = !answers.status.has_value();
  return info;
}

}  // namespace

ProjectInfo probe_folder(const std::string& folder) {
  RunGate gate(1);
  return probe_folder(gate, folder);
}

void write_json(text::JsonWriter& out, const ProjectInfo& info) {
  out.open_object();
  out.key("path").string(info.path);
  out.key("kind").string_or_null(info.kind);
  out.key("git").boolean(info.git);
  out.key("branch").string_or_null(info.branch);
  out.key("dirty").number(info.dirty);
  out.key("last_commit");
  if (info.last_commit) {
    out.floating(*info.last_commit);
  } else {
    out.null();
  }
  out.key("remote").string_or_null(info.remote);
  out.key("ahead").number(info.ahead);
  out.key("git_unknown").boolean(info.git_unknown);
  out.close_object();
}

std::vector<ProjectInfo> project_info(const std::vector<std::string>& paths) {
  // Every folder gets its own thread at once; each writes only its own slot.
  RunGate gate(runs_at_once());
  std::vector<std::optional<ProjectInfo>> records(paths.size());
  std::vector<std::thread> threads;
  threads.reserve(paths.size());
  bool all_started = true;
  for (size_t i = 0; i < paths.size() && all_started; ++i) {
    try {
      threads.emplace_back([&records, &paths, &gate, i] {
        try {
          records[i] = probe_folder(gate, paths[i]);
        } catch (...) {
          // A probe that ends abnormally leaves its slot empty.
        }
      });
    } catch (const std::system_error&) {
      all_started = false;  // the system is out of threads: the whole reply is empty
    }
  }
  for (std::thread& t : threads) t.join();
  if (!all_started) return {};

  std::vector<ProjectInfo> out;
  out.reserve(records.size());
  for (auto& record : records) {
    if (record) out.push_back(std::move(*record));
  }
  return out;
}

}  // namespace quarn::projects

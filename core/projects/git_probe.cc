// project_info: the five git questions per folder, how their answers become
// fields, the record's JSON writer, and one thread per requested folder.
#include "core/projects/git_probe.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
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
//  - status never looks inside submodules for changes of their own, which
//    would run git there under a config no one has read (below);
//  - filter drivers, which attributes name and config defines: see
//    repository_filters.
// Config given on the command line outranks every file, included ones too.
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
// as broken and runs nothing more, so it costs one limit, not six.
struct Runs {
  RunGate& gate;
  const std::string& folder;
  bool timed_out = false;
};

// git's standard output as it came, or nothing when it cannot be started,
// exits with a code other than 0 or runs out of time. The "-c" pair lets git
// read repositories owned by another user; "-C" runs it in the folder
// without moving this process.
std::optional<std::string> git_output(Runs& runs, std::initializer_list<const char*> question,
                                      std::vector<std::string> environment = probe_environment()) {
  if (runs.timed_out) return std::nullopt;
  platform::RunRequest request{"git", {"-c", "safe.directory=*"}};
  request.args.insert(request.args.end(), std::begin(kNoPrograms), std::end(kNoPrograms));
  request.args.insert(request.args.end(), {"-C", runs.folder});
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

// A filter driver runs whatever its config entries say whenever status must
// read a file whose attributes name it, and the names are the repository's
// own choice. So the probe first asks git which drivers the repository's
// config (with everything it includes) defines, then runs status with each
// of them emptied, which git takes as no filter. Drivers of the user's own
// and the system's config (a large-file tool, say) keep working. The
// overrides travel as GIT_CONFIG_KEY/VALUE pairs, which take a name of any
// spelling, where "-c" would stop at its first "=".
std::vector<std::string> repository_filters(Runs& runs) {
  std::vector<std::string> environment = probe_environment();
  // "-z": pairs of scope and name, each ended by a NUL; exit code 1 is "none".
  auto listed = git_output(runs, {"config", "-z", "--show-scope", "--name-only", "--get-regexp", "^filter\\."});
  if (!listed) return environment;
  size_t count = 0;
  for (const std::string& driver : repository_filter_drivers(*listed)) {
    // An emptied driver that is also "required" would fail every read.
    for (auto [key, value] : {std::pair{"clean", ""}, {"smudge", ""}, {"process", ""}, {"required", "false"}}) {
      environment.push_back("GIT_CONFIG_KEY_" + std::to_string(count) + "=filter." + driver + "." + key);
      environment.push_back("GIT_CONFIG_VALUE_" + std::to_string(count) + "=" + value);
      ++count;
    }
  }
  if (count > 0) environment.push_back("GIT_CONFIG_COUNT=" + std::to_string(count));
  return environment;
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
  answers.status = git_output(runs, {"status", "--porcelain", "--ignore-submodules=dirty"}, repository_filters(runs));
  answers.last_commit = git_output(runs, {"log", "-1", "--format=%ct"});
  answers.remote = git_output(runs, {"remote", "get-url", "origin"});
  answers.ahead = git_output(runs, {"rev-list", "--count", "@{u}..HEAD"});
  read_git_answers(answers, info);
  if (runs.timed_out) {
    // A repository that keeps git waiting answers as one git cannot read,
    // not with half of its answers.
    return ProjectInfo{.path = info.path, .kind = info.kind, .git = true};
  }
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

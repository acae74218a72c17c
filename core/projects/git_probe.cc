// project_info: the git questions per folder, how their answers become
// fields, the record's JSON writer, and one thread per requested folder.
#include "core/projects/git_probe.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "core/platform/dir.h"
#include "core/platform/process.h"
#include "core/projects/detector.h"
#include "core/projects/git_answers.h"
#include "core/projects/git_runs.h"

namespace quarn::projects {
namespace {

// How many git processes of one call run at once. Starting a program costs
// mostly processor time, so a few more than the cores only queue up in the
// scheduler: on two cores two at a time finish 200 folders a fifth sooner
// than all at once. Each call has its own gate, so a git that runs to its
// time limit holds up its own reply and nothing else.
unsigned runs_at_once() { return std::max(2u, std::thread::hardware_concurrency()); }

// How long one git run may take: long enough for the status of a large
// working copy on a slow disk, short enough to wait for, since the reply of
// a call waits for its slowest folder. A hostile repository can keep git
// waiting for ever: an included config file, a HEAD, an index or a
// .gitignore that is a FIFO nobody writes.
constexpr std::chrono::seconds kGitTimeLimit{5};

std::optional<std::string> git_output(Runs& runs, const std::vector<std::string>& question,
                                      std::vector<std::string> environment = neutral_environment()) {
  return git_output_in(runs, runs.folder, question, std::move(environment));
}

// The status question and its environment, every filter driver of the
// repository emptied. Should submodules nest too deep to follow, status
// leaves the changes inside submodules alone (a new commit checked out in
// one still counts) rather than run git there with drivers nobody emptied.
// Status also names the branch and counts the commits ahead and behind its
// upstream (from the local tracking ref, so nothing goes over the network):
// two runs fewer than asking each, which takes back the two that emptying
// the filters costs. "--ahead-behind" outranks the repository's
// status.aheadBehind, which would leave the counts open.
std::pair<std::vector<std::string>, std::vector<std::string>> status_question(Runs& runs) {
  std::vector<std::string> environment = neutral_environment();
  bool complete = add_filter_overrides(runs, environment);
  std::vector<std::string> question = {"status", "--porcelain=v2", "--branch", "--ahead-behind"};
  if (!complete) question.push_back("--ignore-submodules=dirty");
  return {std::move(question), std::move(environment)};
}

ProjectInfo probe_folder(RunGate& gate, const std::string& folder) {
  ProjectInfo info;
  info.path = folder;
  info.kind = detect_project(folder);
  info.git = platform::metadata(platform::join(folder, ".git"), /*follow=*/true).ok();
  if (!info.git) return info;  // a folder inside someone else's repository stays out of it
  Runs runs{gate, folder, kGitTimeLimit};
  GitAnswers answers;
  auto [status, status_env] = status_question(runs);
  bool detached = false;
  if (auto out = git_output(runs, status, std::move(status_env))) read_branch_status(*out, answers, detached);
  // Without status's answer, or should the branch itself be named
  // "(detached)", each is asked on its own.
  if (!answers.status || detached) answers.branch = git_output(runs, {"branch", "--show-current"});
  if (!answers.status) {
    answers.counts = git_output(runs, {"rev-list", "--left-right", "--count", "@{u}...HEAD"});
  }
  answers.last_commit = git_output(runs, {"log", "-1", "--format=%ct"});
  answers.remote = git_output(runs, {"remote", "get-url", "origin"});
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
  out.key("behind").number(info.behind);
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

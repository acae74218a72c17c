// git_status and git_sync: the per-entry states of a shown folder, and
// fetch and fast-forward pull, all on the neutral settings of git_runs.
#include "core/projects/git_actions.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

#include "core/platform/dir.h"
#include "core/platform/path_parts.h"
#include "core/projects/git_runs.h"
#include "core/text/number.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::projects {
namespace {

// The listing is drawn before the states are asked for, and a repository
// too large to answer quickly gives up rather than keep the machine busy:
// past either limit the folder shows no letters and says why.
constexpr std::chrono::seconds kStatusTimeLimit{2};
constexpr size_t kStatusRecordLimit = 10000;

// A fetch over a slow link may take a while; one that hangs (a server that
// never answers) ends here.
constexpr std::chrono::seconds kSyncTimeLimit{60};

// The repository that holds `folder` (the nearest folder up with a ".git"
// of its own) and the folder's path inside it, as git writes paths: "" at
// the top, else "a/b/".
std::optional<std::pair<std::string, std::string>> enclosing_repository(const std::string& folder) {
  std::string dir = platform::clean_path(folder);
  std::vector<std::string> names;
  while (true) {
    if (platform::metadata(platform::join(dir, ".git"), /*follow=*/true).ok()) {
      std::string prefix;
      for (auto name = names.rbegin(); name != names.rend(); ++name) prefix += *name + "/";
      return std::pair{dir, prefix};
    }
    auto parent = platform::parent_path(dir);
    auto name = platform::final_name(dir);
    if (!parent || !name || *parent == dir) return std::nullopt;
    names.push_back(*name);
    dir = *parent;
  }
}

}  // namespace

FolderGitStatus git_status(const std::string& folder) {
  FolderGitStatus status;
  auto repository = enclosing_repository(folder);
  if (!repository) return status;
  status.repo = true;
  RunGate gate(1);
  Runs runs{gate, repository->first, kStatusTimeLimit};
  // The letters leave changes inside submodules alone (a submodule at a new
  // commit still shows): following them would cost a listing of the whole
  // index before every status, half again the time of a large folder.
  std::vector<std::string> environment = neutral_environment();
  add_filter_overrides(runs, environment, /*submodules=*/false);
  std::vector<std::string> question = {"status", "--porcelain=v1", "-z", "--ignore-submodules=dirty"};
  // Below the top only the shown folder's part of the tree is looked at: git
  // then reads and compares nothing outside it.
  if (!repository->second.empty()) question.insert(question.end(), {"--", ":(literal)" + repository->second});
  auto run = git_run(runs, repository->first, question, std::move(environment));
  if (runs.timed_out) {
    status.stopped = "git status took longer than 2 s here; the files show no git state.";
  } else if (!run || run->exit_code != 0) {
    status.stopped = "git gave no status here.";
  } else {
    size_t records = 0;
    status.entries = read_status(repository->second, run->out, records);
    if (records > kStatusRecordLimit) {
      status.entries.clear();
      status.stopped = "More than 10,000 changed files here; the files show no git state.";
    }
  }
  return status;
}

void write_json(text::JsonWriter& out, const FileState& state) {
  out.open_object();
  out.key("name").string(state.name);
  out.key("letter").string(state.letter);
  out.close_object();
}

void write_json(text::JsonWriter& out, const FolderGitStatus& status) {
  out.open_object();
  out.key("repo").boolean(status.repo);
  out.key("entries");
  text::write_json(out, status.entries);
  out.key("stopped").string_or_null(status.stopped);
  out.close_object();
}

namespace {

// What git said when it failed: its first "fatal:" or "error:" line
// without that word, else its last line.
std::string failure_of(const platform::SpawnResult& run) {
  std::string err = text::lossy_utf8(run.err);
  std::string_view rest = text::trim(err);
  std::string_view said;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = text::trim(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty()) continue;
    bool lead = false;
    for (std::string_view word : {"fatal: ", "error: "}) {
      if (line.starts_with(word)) {
        line.remove_prefix(word.size());
        lead = true;
      }
    }
    said = line;
    if (lead) break;
  }
  if (said.empty()) return "git ended with code " + std::to_string(run.exit_code);
  return std::string(said.substr(0, 300));
}

// What a fetch must not run besides: the repository's ssh command, upload
// programs, credential helpers and password prompts, ext:: transports,
// garbage collection and submodules. Fetch runs git and ssh only, and
// nobody is there to answer a question.
std::vector<std::string> fetch_options() {
  return {"-c", "core.sshCommand=ssh -o BatchMode=yes",
          "-c", "credential.helper=",
          "-c", "core.askPass=",
          "-c", "protocol.ext.allow=never",
          "-c", "gc.auto=0",
          "-c", "maintenance.auto=false",
          "-c", "submodule.recurse=false",
          "-c", "fetch.recurseSubmodules=false"};
}

std::vector<std::string> fetch_environment() {
  std::vector<std::string> environment = neutral_environment(/*transport=*/true);
  environment.insert(environment.end(),
                     {"GIT_TERMINAL_PROMPT=0", "GIT_ASKPASS=", "SSH_ASKPASS=", "GIT_SSH_COMMAND=ssh -o BatchMode=yes"});
  return environment;
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::string_view rest = out;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty()) lines.emplace_back(line);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return lines;
}

// The whole program fetches from at most four repositories at once.
RunGate& sync_gate() {
  static RunGate gate(4);
  return gate;
}

SyncResult sync(const std::string& folder, bool pull) {
  SyncResult result{folder, "failed", std::nullopt};
  auto say = [&result](const char* outcome, std::string reason = {}) {
    result.outcome = outcome;
    if (!reason.empty()) result.reason = std::move(reason);
    return result;
  };
  if (!platform::metadata(platform::join(folder, ".git"), /*follow=*/true).ok()) {
    return say("skipped", "not a git repository");
  }
  RunGate gate(1);
  Runs runs{gate, folder, kSyncTimeLimit};
  auto listed = git_output_in(runs, folder, {"remote"});
  if (!listed) return say("failed", "git could not read the repository");
  std::vector<std::string> remotes = lines_of(*listed);
  if (remotes.empty()) return say("skipped", "no remote to fetch from");

  std::vector<std::string> question = fetch_options();
  // A remote's upload program is a command line of the repository's
  // choosing, run even for a remote on this disk; the option outranks the
  // config, where the first value read (the repository's) would win.
  question.insert(question.end(), {"fetch", "--quiet", "--no-recurse-submodules", "--upload-pack=git-upload-pack"});
  auto fetched = git_run(runs, folder, question, fetch_environment());
  if (!fetched) return say("failed", "git could not be started");
  if (fetched->timed_out) return say("failed", "no answer within 60 s");
  if (fetched->exit_code != 0) return say("failed", failure_of(*fetched));
  if (!pull) return say("fetched");

  // "behind<TAB>ahead" against the tracking ref just fetched.
  auto counts = git_output_in(runs, folder, {"rev-list", "--left-right", "--count", "@{u}...HEAD"});
  if (!counts) return say("skipped", "no upstream branch");
  std::string trimmed(text::trim(*counts));
  size_t tab = trimmed.find('\t');
  auto behind = text::parse_unsigned<std::uint32_t>(std::string_view(trimmed).substr(0, tab));
  auto ahead = tab == std::string::npos
                   ? std::nullopt
                   : text::parse_unsigned<std::uint32_t>(std::string_view(trimmed).substr(tab + 1));
  if (!behind || !ahead) return say("failed", "git gave no count of commits");
  if (*behind == 0) return say("up to date");
  if (*ahead > 0) {
    return say("skipped",
               "diverged: " + std::to_string(*ahead) + " local and " + std::to_string(*behind) + " upstream commits");
  }

  // A working tree elsewhere (core.worktree in the repository's config)
  // would have the fast-forward write files outside the folder asked for.
  auto top = git_output_in(runs, folder, {"rev-parse", "--show-toplevel"});
  auto here = platform::resolved_path(folder);
  if (!top || !here || !platform::same_path(std::string(text::trim(*top)), *here)) {
    return say("skipped", "its working tree is not this folder");
  }

  // Clean as the row shows it: no changed, staged, untracked or conflicted
  // path. The same emptied filters serve the status and the checkout of the
  // fast-forward, which would otherwise run the repository's smudge.
  std::vector<std::string> environment = neutral_environment();
  bool complete = add_filter_overrides(runs, environment);
  if (!complete) return say("skipped", "submodules nested too deep to check");
  auto status = git_output_in(runs, folder, {"status", "--porcelain"}, environment);
  if (!status) return say("failed", runs.timed_out ? "no answer within 60 s" : "git gave no status");
  if (!text::trim(*status).empty()) return say("skipped", "uncommitted changes");

  auto merged = git_run(runs, folder,
                        {"-c", "submodule.recurse=false", "-c", "merge.autoStash=false", "merge", "--ff-only",
                         "--no-stat", "--no-autostash", "--quiet", "@{u}"},
                        environment);
  if (!merged) return say("failed", "git could not be started");
  if (merged->timed_out) return say("failed", "no answer within 60 s");
  if (merged->exit_code != 0) return say("failed", failure_of(*merged));
  return say("pulled");
}

}  // namespace

SyncResult git_sync(const std::string& folder, bool pull) {
  RunGate& gate = sync_gate();
  gate.acquire();
  SyncResult result = sync(folder, pull);
  gate.release();
  return result;
}

void write_json(text::JsonWriter& out, const SyncResult& result) {
  out.open_object();
  out.key("path").string(result.path);
  out.key("outcome").string(result.outcome);
  out.key("reason").string_or_null(result.reason);
  out.close_object();
}

}  // namespace quarn::projects

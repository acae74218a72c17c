// The neutral settings of every git run, the filter drivers switched off,
// and the gate.
#include "core/projects/git_runs.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include "core/platform/dir.h"
#include "core/platform/regular_file.h"
#include "core/projects/git_answers.h"

namespace quarn::projects {

void RunGate::acquire() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return free_ > 0; });
  --free_;
}

void RunGate::release() {
  {
    std::lock_guard lock(mutex_);
    ++free_;
  }
  ready_.notify_one();
}

namespace {

// What keeps git from running a program that the repository names. A
// folder unpacked from an archive or cloned by someone else brings its own
// config, hooks and attributes, and "safe.directory=*" has switched off
// git's ownership guard, so each door is closed here:
//  - core.fsmonitor: status would run its hook command (or start a daemon);
//  - core.hooksPath: post-index-change runs whenever status rewrites the
//    index, reference-transaction whenever fetch moves a ref, post-merge
//    after a fast-forward (git reads no hook below a path that is not a
//    folder);
//  - log.showSignature, merge.verifySignatures: gpg.program, or the ssh or
//    x509 one, to check a signed commit;
//  - filter drivers, which attributes name and config defines: see
//    add_filter_overrides.
// Config given on the command line outranks every file, included ones too,
// and git hands it on to the git it runs inside each submodule.
constexpr const char* kNoPrograms[] = {
    "-c", "safe.directory=*",        "-c", "core.fsmonitor=false",        "-c", "core.hooksPath=/dev/null",
    "-c", "log.showSignature=false", "-c", "merge.verifySignatures=false"};

// How deep submodules inside submodules are followed for their filters. A
// deeper one costs only the count of changes inside submodules, never a run
// of its programs.
constexpr int kSubmoduleDepth = 4;

// A repository config larger than this is asked about rather than read.
constexpr std::size_t kMaxPlainConfig = 256 * 1024;

// Whether `folder`'s own config may define a filter driver. Asking git costs
// a process per repository, yet most configs are a plain file that git
// wrote, and a driver can only come from a "filter" section (a section name
// is written out, never escaped or split over lines, in any letter case) or
// from a file that an "include" or "includeIf" section pulls in. So a .git
// folder whose config and per-worktree config are files holding neither
// word defines none. Anything else (a .git file or link, a linked
// worktree's common folder, a config git could not have written as plain
// text or that cannot be read now) is asked about.
bool config_may_define_filters(const std::string& folder) {
  const std::string git_dir = platform::join(folder, ".git");
  auto meta = platform::metadata(git_dir, /*follow=*/false);
  if (!meta || meta->type != platform::FileType::directory) return true;
  if (platform::metadata(platform::join(git_dir, "commondir"), /*follow=*/false).ok()) return true;
  for (const char* name : {"config", "config.worktree"}) {
    auto text = platform::read_whole_file(platform::join(git_dir, name), kMaxPlainConfig);
    if (!text) {
      if (platform::is_not_found(text.error())) continue;
      return true;
    }
    std::string& lowered = *text;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (lowered.find("filter") != std::string::npos || lowered.find("include") != std::string::npos) return true;
  }
  return false;
}

// The filter drivers of `folder`'s own config, added to `drivers`.
void add_filters(Runs& runs, const std::string& folder, std::vector<std::string>& drivers) {
  if (!config_may_define_filters(folder)) return;
  // "-z": pairs of scope and name, each ended by a NUL; exit code 1 is "none".
  auto listed =
      git_output_in(runs, folder, {"config", "-z", "--show-scope", "--name-only", "--get-regexp", "^filter\\."});
  if (!listed) return;
  for (std::string& driver : repository_filter_drivers(*listed)) {
    if (std::find(drivers.begin(), drivers.end(), driver) == drivers.end()) drivers.push_back(std::move(driver));
  }
}

// The drivers of `folder` and of each checked-out submodule below it: the
// index names a submodule as an entry of mode 160000 ("-z --stage": mode,
// object, stage, a tab, the path, a NUL).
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

}  // namespace

std::vector<std::string> neutral_options() { return {std::begin(kNoPrograms), std::end(kNoPrograms)}; }

// No optional locks: status neither rewrites the index nor holds
// .git/index.lock while the user's own git may want it. Without transport,
// a partial clone that misses an object cannot fetch it lazily, running
// core.sshCommand, an "ext::" command, a remote upload-pack or a credential
// helper of the repository's choosing; with it, only the ordinary ones.
std::vector<std::string> neutral_environment(bool transport) {
  return {"GIT_OPTIONAL_LOCKS=0", transport ? "GIT_ALLOW_PROTOCOL=file:http:https:ssh" : "GIT_ALLOW_PROTOCOL="};
}

std::optional<platform::SpawnResult> git_run(Runs& runs, const std::string& folder,
                                             const std::vector<std::string>& question,
                                             std::vector<std::string> environment) {
  if (runs.timed_out) return std::nullopt;
  platform::RunRequest request{"git", neutral_options()};
  request.args.insert(request.args.end(), {"-C", folder});
  request.args.insert(request.args.end(), question.begin(), question.end());
  request.env = std::move(environment);
  request.time_limit = runs.time_limit;
  request.capture_stderr = true;
  runs.gate.acquire();
  auto run = platform::run_program(request);
  runs.gate.release();
  if (!run) return std::nullopt;
  if (run->timed_out) runs.timed_out = true;
  return std::move(*run);
}

std::optional<std::string> git_output_in(Runs& runs, const std::string& folder,
                                         const std::vector<std::string>& question,
                                         std::vector<std::string> environment) {
  auto run = git_run(runs, folder, question, std::move(environment));
  if (!run || run->exit_code != 0) return std::nullopt;
  return std::move(run->out);
}

void add_config_overrides(std::vector<std::string>& environment,
                          const std::vector<std::pair<std::string, std::string>>& pairs) {
  size_t count = 0;
  auto old = std::find_if(environment.begin(), environment.end(),
                          [](const std::string& v) { return v.starts_with("GIT_CONFIG_COUNT="); });
  if (old != environment.end()) {
    count = std::stoul(old->substr(sizeof("GIT_CONFIG_COUNT=") - 1));
    environment.erase(old);
  }
  for (const auto& [key, value] : pairs) {
    environment.push_back("GIT_CONFIG_KEY_" + std::to_string(count) + "=" + key);
    environment.push_back("GIT_CONFIG_VALUE_" + std::to_string(count) + "=" + value);
    ++count;
  }
  if (count > 0) environment.push_back("GIT_CONFIG_COUNT=" + std::to_string(count));
}

// A filter driver runs whatever its config entries say whenever git must
// read or write a file whose attributes name it, and the names are the
// repository's own choice. So git is first asked which drivers the
// repository's config (with everything it includes) defines, and that of
// every submodule, and each is emptied. Drivers of the user's own and the
// system's config (a large-file tool, say) keep working.
bool add_filter_overrides(Runs& runs, std::vector<std::string>& environment, bool submodules) {
  std::vector<std::string> drivers;
  bool complete = false;
  if (submodules) {
    complete = add_filters_with_submodules(runs, runs.folder, drivers, 0);
  } else {
    add_filters(runs, runs.folder, drivers);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& driver : drivers) {
    // An emptied driver that is also "required" would fail every read.
    for (auto [key, value] : {std::pair{"clean", ""}, {"smudge", ""}, {"process", ""}, {"required", "false"}}) {
      pairs.emplace_back("filter." + driver + "." + key, value);
    }
  }
  add_config_overrides(environment, pairs);
  return complete;
}

}  // namespace quarn::projects

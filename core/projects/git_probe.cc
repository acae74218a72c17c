// project_info: the five git questions per folder, how their answers become
// fields, the record's JSON writer, and one thread per requested folder.
#include "core/projects/git_probe.h"

#include <algorithm>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/platform/dir.h"
#include "core/platform/process.h"
#include "core/projects/detector.h"
#include "core/text/number.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::projects {
namespace {

// How many git processes of one call run at once. Starting a program costs
// mostly processor time, so a few more than the cores only queue up in the
// scheduler: on two cores two at a time finish 200 folders a fifth sooner
// than all at once. Each call has its own gate, so a git that never ends
// holds up its own reply and nothing else.
class RunGate {
 public:
  explicit RunGate(unsigned limit) : free_(limit) {}

  void enter() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return free_ > 0; });
    --free_;
  }

  void leave() {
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

// git's trimmed standard output, or nothing when it cannot be started or
// exits with a code other than 0. The "-c" pair lets git read repositories
// owned by another user; "-C" runs it in the folder without moving this
// process.
std::optional<std::string> git_query(RunGate& gate, const std::string& folder,
                                     std::initializer_list<const char*> question) {
  platform::RunRequest request{"git", {"-c", "safe.directory=*", "-C", folder}};
  request.args.insert(request.args.end(), question.begin(), question.end());
  gate.enter();
  auto run = platform::run_program(request);
  gate.leave();
  if (!run || run->exit_code != 0) return std::nullopt;
  std::string decoded = text::lossy_utf8(run->out);
  return std::string(text::trim(decoded));
}

std::optional<std::string> non_empty(std::optional<std::string> answer) {
  if (answer && answer->empty()) return std::nullopt;
  return answer;
}

// One porcelain line per changed path; the answer is already trimmed.
std::uint32_t count_lines(const std::optional<std::string>& answer) {
  if (!answer || answer->empty()) return 0;
  std::uint32_t lines = 1;
  for (char c : *answer) lines += c == '\n';
  return lines;
}

std::optional<double> parse_time(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  return text::parse_float(*answer);
}

std::uint32_t parse_count(const std::optional<std::string>& answer) {
  if (!answer) return 0;
  return text::parse_unsigned<std::uint32_t>(*answer).value_or(0);
}

ProjectInfo probe_folder(RunGate& gate, const std::string& folder) {
  ProjectInfo info;
  info.path = folder;
  info.kind = detect_project(folder);
  info.git = platform::metadata(platform::join(folder, ".git"), /*follow=*/true).ok();
  if (!info.git) return info;  // a folder inside someone else's repository stays out of it
  info.branch = non_empty(git_query(gate, folder, {"branch", "--show-current"}));
  info.dirty = count_lines(git_query(gate, folder, {"status", "--porcelain"}));
  info.last_commit = parse_time(git_query(gate, folder, {"log", "-1", "--format=%ct"}));
  info.remote = non_empty(git_query(gate, folder, {"remote", "get-url", "origin"}));
  info.ahead = parse_count(git_query(gate, folder, {"rev-list", "--count", "@{u}..HEAD"}));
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

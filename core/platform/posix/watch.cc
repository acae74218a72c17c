// POSIX (Linux): one inotify descriptor for the process's watcher, read by
// its own thread, which sleeps in poll() until an event arrives, a report
// falls due, or the watcher ends (an eventfd). A folder's watch descriptor
// is shared by every path naming it; the kernel gives the same one back.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/platform/posix/unique_fd.h"
#include "core/platform/watch.h"

namespace quarn::platform {

namespace {

using Clock = std::chrono::steady_clock;

// What changes a listing: entries made, removed, renamed, written, given
// new attributes, and the folder itself going away.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

}  // namespace

struct FolderWatcher::State {
  std::chrono::milliseconds settle;
  std::function<void(const std::string&)> changed;
  posix::UniqueFd inotify;
  posix::UniqueFd wake;  // written once: the thread ends
  std::mutex mutex;
  std::map<std::string, int> watch_of;             // path -> watch descriptor
  std::map<int, std::set<std::string>> paths_of;   // watch descriptor -> paths
  std::map<int, Clock::time_point> due;            // reports waiting, by watch descriptor
  std::map<std::string, Clock::time_point> ended;  // the last report of folders gone, by path
  std::thread thread;

  void run();
  // Reads what is waiting; false when the descriptor failed.
  bool read_events();
  // The folders whose report is due now, and the time the next one falls due.
  std::vector<std::string> take_due(int& timeout_ms);
};

bool FolderWatcher::State::read_events() {
  alignas(inotify_event) char buffer[64 * 1024];
  const ssize_t got = ::read(inotify.get(), buffer, sizeof buffer);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  // A queue overflow loses which folders changed: every one is reported.
  std::lock_guard lock(mutex);
  const auto when = Clock::now() + settle;
  for (ssize_t at = 0; at < got;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    if (event->mask & IN_Q_OVERFLOW) {
      for (const auto& [wd, paths] : paths_of) due.try_emplace(wd, when);
      continue;
    }
    if (paths_of.contains(event->wd)) due.try_emplace(event->wd, when);
    // The folder is gone: its watch ended with it, and its paths may be
    // watched again once they name a folder.
    if (event->mask & IN_IGNORED) {
      auto it = paths_of.find(event->wd);
      if (it == paths_of.end()) continue;
      for (const std::string& path : it->second) {
        watch_of.erase(path);
        ended.try_emplace(path, when);
      }
      paths_of.erase(it);
      due.erase(event->wd);
    }
  }
  return true;
}

std::vector<std::string> FolderWatcher::State::take_due(int& timeout_ms) {
  std::lock_guard lock(mutex);
  std::vector<std::string> out;
  const auto now = Clock::now();
  timeout_ms = -1;
  auto wait_for = [&](Clock::time_point when) {
    const int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(when - now).count());
    timeout_ms = timeout_ms < 0 ? wait : std::min(timeout_ms, wait);
  };
  for (auto it = due.begin(); it != due.end();) {
    if (it->second > now) {
      wait_for((it++)->second);
      continue;
    }
    auto paths = paths_of.find(it->first);
    if (paths != paths_of.end()) out.insert(out.end(), paths->second.begin(), paths->second.end());
    it = due.erase(it);
  }
  for (auto it = ended.begin(); it != ended.end();) {
    if (it->second > now) {
      wait_for((it++)->second);
      continue;
    }
    out.push_back(it->first);
    it = ended.erase(it);
  }
  return out;
}

void FolderWatcher::State::run() {
  for (;;) {
    int timeout_ms = -1;
    for (const std::string& folder : take_due(timeout_ms)) changed(folder);
    pollfd fds[2] = {{inotify.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout_ms);
    if (ready < 0 && errno != EINTR) return;
    if (fds[1].revents) return;
    if ((fds[0].revents & POLLIN) && !read_events()) return;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return;
  }
}

FolderWatcher::FolderWatcher(std::chrono::milliseconds settle, std::function<void(const std::string&)> changed)
    : state_(std::make_unique<State>()) {
  state_->settle = settle;
  state_->changed = std::move(changed);
  state_->inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  state_->wake.reset(::eventfd(0, EFD_CLOEXEC));
  // Without a descriptor add() fails with the reason; no thread is needed.
  if (state_->inotify.ok() && state_->wake.ok()) state_->thread = std::thread([state = state_.get()] { state->run(); });
}

FolderWatcher::~FolderWatcher() {
  if (!state_->thread.joinable()) return;
  const std::uint64_t one = 1;
  (void)!::write(state_->wake.get(), &one, sizeof one);
  state_->thread.join();
}

Status FolderWatcher::add(const std::string& folder) {
  State& s = *state_;
  if (!s.inotify.ok()) return OsError{ENOSYS};
  std::lock_guard lock(s.mutex);
  if (s.watch_of.contains(folder)) return success();
  s.ended.erase(folder);
  const int wd = ::inotify_add_watch(s.inotify.get(), folder.c_str(), kMask);
  if (wd < 0) return last_error();
  s.watch_of[folder] = wd;
  s.paths_of[wd].insert(folder);
  return success();
}

void FolderWatcher::remove(const std::string& folder) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  auto it = s.watch_of.find(folder);
  s.ended.erase(folder);
  if (it == s.watch_of.end()) return;
  const int wd = it->second;
  s.watch_of.erase(it);
  auto& paths = s.paths_of[wd];
  paths.erase(folder);
  if (!paths.empty()) return;
  s.paths_of.erase(wd);
  s.due.erase(wd);
  ::inotify_rm_watch(s.inotify.get(), wd);
}

bool is_watch_limit(const OsError& error) { return error.code == ENOSPC; }

}  // namespace quarn::platform

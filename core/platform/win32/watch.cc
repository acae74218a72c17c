// Windows: each watched folder has a directory handle with one
// ReadDirectoryChangesW outstanding, all on one completion port that the
// watcher's thread reads. A folder that is removed (or the watcher ended)
// has its read cancelled; its buffer lives until the cancelled read comes
// back, since the system writes into it until then.
#include <windows.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/platform/watch.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

struct Watch {
  std::string folder;
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED overlapped{};
  alignas(DWORD) char buffer[16384];
  bool removed = false;

  bool read() {
    overlapped = OVERLAPPED{};
    return ReadDirectoryChangesW(handle, buffer, sizeof buffer, FALSE, kChanges, nullptr, &overlapped, nullptr);
  }
};

}  // namespace

struct FolderWatcher::State {
  std::chrono::milliseconds settle;
  std::function<void(const std::string&)> changed;
  HANDLE port = nullptr;
  std::mutex mutex;
  std::map<std::string, Watch*> watches;
  std::map<std::string, Clock::time_point> due;  // folders changed, not yet reported
  std::thread thread;

  void run() {
    for (;;) {
      DWORD wait = INFINITE;
      {
        std::lock_guard lock(mutex);
        if (!due.empty()) {
          auto first = std::min_element(due.begin(), due.end(), [](auto& a, auto& b) { return a.second < b.second; });
          auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first->second - Clock::now()).count();
          wait = static_cast<DWORD>(std::max<long long>(left, 0));
        }
      }
      DWORD bytes = 0;
      ULONG_PTR key = 0;
      OVERLAPPED* done = nullptr;
      const BOOL got = GetQueuedCompletionStatus(port, &bytes, &key, &done, wait);
      if (done == nullptr && got) return;  // the destructor's wake-up
      if (done != nullptr) finish(reinterpret_cast<Watch*>(key));
      report_due();
    }
  }

  // A read came back: a change, or more changes than the buffer held (which
  // completes as a failure, ERROR_NOTIFY_ENUM_DIR, and is a change too), or
  // the cancel of a folder no longer watched. Whatever it was, the folder is
  // read again; only a folder that went away cannot be, and it stays listed
  // until removed.
  void finish(Watch* watch) {
    std::lock_guard lock(mutex);
    if (watch->removed) {
      delete watch;
      return;
    }
    if (!due.contains(watch->folder)) due[watch->folder] = Clock::now() + settle;
    if (!watch->read()) {
      CloseHandle(watch->handle);
      watch->handle = INVALID_HANDLE_VALUE;
    }
  }

  void report_due() {
    std::vector<std::string> now;
    {
      std::lock_guard lock(mutex);
      const auto at = Clock::now();
      for (auto it = due.begin(); it != due.end();) {
        if (it->second <= at) {
          now.push_back(it->first);
          it = due.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const std::string& folder : now) changed(folder);
  }

  // Under the lock. The watch is freed when its cancelled read comes back,
  // or here when it has none outstanding.
  void retire(Watch* watch) {
    due.erase(watch->folder);
    if (watch->handle == INVALID_HANDLE_VALUE) {
      delete watch;
      return;
    }
    watch->removed = true;
    CancelIoEx(watch->handle, &watch->overlapped);
    CloseHandle(watch->handle);
  }
};

FolderWatcher::FolderWatcher(std::chrono::milliseconds settle, std::function<void(const std::string&)> changed)
    : state_(std::make_unique<State>()) {
  state_->settle = settle;
  state_->changed = std::move(changed);
  state_->port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  state_->thread = std::thread([state = state_.get()] { state->run(); });
}

FolderWatcher::~FolderWatcher() {
  PostQueuedCompletionStatus(state_->port, 0, 0, nullptr);
  state_->thread.join();
  {
    std::lock_guard lock(state_->mutex);
    for (auto& [folder, watch] : state_->watches) state_->retire(watch);
    state_->watches.clear();
  }
  // The cancelled reads come back before the port closes, and free their watches.
  DWORD bytes = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* done = nullptr;
  while (GetQueuedCompletionStatus(state_->port, &bytes, &key, &done, 1000) || done != nullptr) {
    if (done != nullptr) delete reinterpret_cast<Watch*>(key);
    done = nullptr;
  }
  CloseHandle(state_->port);
}

Status FolderWatcher::add(const std::string& folder) {
  std::lock_guard lock(state_->mutex);
  if (state_->watches.contains(folder)) return success();
  const std::wstring path = win32::path_of(folder);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return OsError{ERROR_DIRECTORY};
  auto watch = std::make_unique<Watch>();
  watch->folder = folder;
  watch->handle = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (watch->handle == INVALID_HANDLE_VALUE) return last_error();
  if (!CreateIoCompletionPort(watch->handle, state_->port, reinterpret_cast<ULONG_PTR>(watch.get()), 0) ||
      !watch->read()) {
    const OsError error = last_error();
    CloseHandle(watch->handle);
    return error;
  }
  state_->watches[folder] = watch.release();
  return success();
}

void FolderWatcher::remove(const std::string& folder) {
  std::lock_guard lock(state_->mutex);
  auto it = state_->watches.find(folder);
  if (it == state_->watches.end()) return;
  state_->retire(it->second);
  state_->watches.erase(it);
}

// Windows has no fixed number of folder watches.
bool is_watch_limit(const OsError&) { return false; }

}  // namespace quarn::platform

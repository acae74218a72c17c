// The folders the pages show, watched with the process's one watcher: each
// page (a window's, or the dev host's) names the folders it shows, and hears
// of changes in those only. A folder shown by several pages is watched once;
// a page that goes (a window closed, a page loaded anew) names none.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/commands/reply.h"
#include "core/platform/watch.h"

namespace quarn::host {

// Reports of a folder that keeps changing come this far apart, and the
// first this long after its first change; the page waits a little more.
inline constexpr std::chrono::milliseconds kWatchSettle{150};

class LiveFolders {
 public:
  // `changed` runs on the watcher's thread, for each page showing the folder.
  using Changed = std::function<void(std::uint64_t page, const std::string& folder)>;
  explicit LiveFolders(Changed changed, std::chrono::milliseconds settle = kWatchSettle);

  // The folders `page` shows from now on, in place of those before. The
  // answer is {"limit": bool}: true when the system has no watches left for
  // one of them, which then refreshes by hand only. A folder that cannot be
  // watched for another reason (gone already, not a folder) is left out:
  // its listing says what is wrong with it.
  Reply set(std::uint64_t page, const std::vector<std::string>& folders);

  // The folders watched for `page`, for tests.
  std::set<std::string> watched(std::uint64_t page) const;

 private:
  void report(const std::string& folder);

  Changed changed_;
  mutable std::mutex mutex_;
  std::map<std::uint64_t, std::set<std::string>> folders_of_;
  std::map<std::string, std::set<std::uint64_t>> pages_of_;
  // Last: it ends (and its thread with it) before what report() reads.
  platform::FolderWatcher watcher_;
};

// The payload of the page's "changed" event: {"path": folder}.
std::string changed_event(const std::string& folder);

}  // namespace quarn::host

// Folders watched for changes to their entries: a file made, removed,
// renamed, written or given other attributes inside a watched folder (not
// deeper). One watcher serves a whole process; it tells of changes on a
// thread of its own, coalesced: a folder whose entries keep changing is
// reported at most once per settle period, the first time one settle period
// after its first change, so a burst of thousands of changes gives a few
// reports and a folder being filled shows its entries as they arrive.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/platform/error.h"

namespace quarn::platform {

class FolderWatcher {
 public:
  // `changed` runs on the watcher's thread with a folder's path as add()
  // was given it; it must not call back into the watcher.
  FolderWatcher(std::chrono::milliseconds settle, std::function<void(const std::string& folder)> changed);
  ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Watches the folder's entries from now on. Something that is not a
  // folder (a file, a FIFO, a device) or is missing fails with the system's
  // text for it; so does a system that has no watches left (see
  // is_watch_limit) or cannot watch at all. Adding a folder watched already
  // does nothing.
  Status add(const std::string& folder);
  // Stops watching it; reports still waiting for it are dropped.
  void remove(const std::string& folder);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether add() failed because the system's number of watches is used up:
// the folder can then only be refreshed by hand.
bool is_watch_limit(const OsError& error);

}  // namespace quarn::platform

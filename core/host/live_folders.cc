/*
 * Keeps two mirrored maps under one mutex, page to folders and folder to pages, so each folder is
 * watched once however many pages show it. set() compares a page's new list with its old one: it
 * drops watches no page still needs and adds watches for newly shown folders. report() passes each
 * report from the watcher to every page that shows the folder.
 */
#include "core/host/live_folders.h"

namespace quarn::host {

LiveFolders::LiveFolders(Changed changed, std::chrono::milliseconds settle)
    : changed_(std::move(changed)), watcher_(settle, [this](const std::string& folder) { report(folder); }) {}

void LiveFolders::report(const std::string& folder) {
  std::vector<std::uint64_t> pages;
  {
    std::lock_guard lock(mutex_);
    auto it = pages_of_.find(folder);
    if (it == pages_of_.end()) return;
    // The pages are copied out so changed_ runs without the lock, and a callback that calls set()
    // does not block on the non-recursive mutex.
    pages.assign(it->second.begin(), it->second.end());
  }
  for (std::uint64_t page : pages) changed_(page, folder);
}

Reply LiveFolders::set(std::uint64_t page, const std::vector<std::string>& folders) {
  const std::set<std::string> wanted(folders.begin(), folders.end());
  bool limit = false;
  std::lock_guard lock(mutex_);
  std::set<std::string>& shown = folders_of_[page];
  for (auto it = shown.begin(); it != shown.end();) {
    if (wanted.contains(*it)) {
      ++it;
      continue;
    }
    auto pages = pages_of_.find(*it);
    // The lookup always succeeds here: each folder in shown was added to pages_of_ together with
    // it.
    pages->second.erase(page);
    if (pages->second.empty()) {
      pages_of_.erase(pages);
      watcher_.remove(*it);
    }
    it = shown.erase(it);
  }
  for (const std::string& folder : wanted) {
    if (shown.contains(folder)) continue;
    auto pages = pages_of_.find(folder);
    if (pages == pages_of_.end()) {
      auto added = watcher_.add(folder);
      if (!added) {
        // A folder whose watch fails enters neither map; any one failure from the watch limit
        // makes the answer true.
        limit = limit || platform::is_watch_limit(added.error());
        continue;
      }
      pages = pages_of_.try_emplace(folder).first;
    }
    pages->second.insert(page);
    shown.insert(folder);
  }
  // Removes an empty entry, so a page that names no folders leaves nothing behind.
  if (shown.empty()) folders_of_.erase(page);
  std::string out;
  text::JsonWriter writer(out);
  writer.open_object().key("limit").boolean(limit).close_object();
  return Reply::value(std::move(out));
}

std::set<std::string> LiveFolders::watched(std::uint64_t page) const {
  std::lock_guard lock(mutex_);
  auto it = folders_of_.find(page);
  return it == folders_of_.end() ? std::set<std::string>{} : it->second;
}

std::string changed_event(const std::string& folder) {
  std::string out;
  text::JsonWriter json(out);
  json.open_object().key("path").string(folder).close_object();
  return out;
}

}  // namespace quarn::host

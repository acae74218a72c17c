// folder_size: two walkers share one stack of folders still to read, so both
// cores stay busy on a large tree. A folder is opened relative to its
// parent's handle (links never followed), so depth is not limited by path
// length; and it does not cost open handles either: only the most recently
// used parents with sub-folders waiting stay open (kOpenParents), and a
// parent that was closed is found again from its nearest open ancestor,
// name by name, and must be the very folder it was.
#include "core/fs/folder_size.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/platform/dir.h"

namespace quarn::fs {
namespace {

using platform::Dir;
using platform::FileType;
using platform::OsError;

constexpr int kWalkers = 2;
constexpr std::size_t kOpenParents = 32;

// A folder met on the walk that has (or had) sub-folders waiting.
struct Folder {
  std::shared_ptr<Folder> up;  // null for the measured folder itself
  std::string name;            // its name in `up`; the path as sent for the measured folder
  std::uint64_t device = 0, inode = 0;
  // Guarded by Shared::mutex:
  std::size_t waiting = 0;         // its sub-folders still on the stack
  std::shared_ptr<const Dir> dir;  // open while sub-folders wait, unless closed to save handles
  std::uint64_t used = 0;          // when it was last opened or used

  // A long chain of folders goes one by one, not by a recursion as deep as the tree.
  ~Folder() {
    std::shared_ptr<Folder> next = std::move(up);
    while (next && next.use_count() == 1) next = std::move(next->up);
  }
};

// A folder waiting to be read: its name inside a parent.
struct Pending {
  std::shared_ptr<Folder> parent;
  std::string name;
};

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Pending> stack;  // depth first: the newest folder is read next
  int busy = 0;                // walkers reading a folder that may push more
  std::vector<Folder*> open;   // folders whose `dir` is held
  std::uint64_t clock = 0;
  std::optional<OsError> failure;  // what made an exact total impossible

  // Holds `dir` for `folder`, closing the least recently used other folder
  // when too many are held. Called with the mutex held.
  void hold(Folder& folder, std::shared_ptr<const Dir> dir) {
    folder.used = ++clock;
    if (folder.dir) return;
    folder.dir = std::move(dir);
    open.push_back(&folder);
    if (open.size() <= kOpenParents) return;
    auto oldest = std::min_element(open.begin(), open.end(), [](Folder* a, Folder* b) { return a->used < b->used; });
    (*oldest)->dir.reset();
    open.erase(oldest);
  }

  void release(Folder& folder) {
    if (!folder.dir) return;
    folder.dir.reset();
    open.erase(std::find(open.begin(), open.end(), &folder));
  }
};

bool same_folder(const Dir& dir, const Folder& folder) {
  auto meta = dir.metadata(".");
  return meta && meta->device == folder.device && meta->inode == folder.inode;
}

// An error that leaves a folder out, as a folder that cannot be read is left
// out; anything else (no handles left, no memory) would make the total
// silently low.
bool skips(const OsError& error) { return platform::is_out_of_reach(error); }

// Opens `parent` again when it was closed: from its nearest open ancestor
// down, name by name, each step checked to be the folder it was. The folders
// on the way that still have sub-folders waiting are held again.
std::optional<std::shared_ptr<const Dir>> reopen(Shared& shared, Folder& parent, std::optional<OsError>& error) {
  std::vector<Folder*> chain;  // from `parent` up to, not including, the open ancestor
  std::shared_ptr<const Dir> at;
  {
    std::lock_guard lock(shared.mutex);
    for (Folder* f = &parent; f; f = f->up.get()) {
      if (f->dir) {
        at = f->dir;
        break;
      }
      chain.push_back(f);
    }
  }
  for (auto f = chain.rbegin(); f != chain.rend(); ++f) {
    auto opened = at ? at->open_child((*f)->name) : Dir::open((*f)->name);
    if (!opened) {
      if (!skips(opened.error())) error = opened.error();
      return std::nullopt;
    }
    auto dir = std::make_shared<const Dir>(std::move(*opened));
    if (!same_folder(*dir, **f)) return std::nullopt;  // moved away meanwhile: its place holds another folder
    std::lock_guard lock(shared.mutex);
    if ((*f)->waiting > 0) shared.hold(**f, dir);
    at = std::move(dir);
  }
  return at;
}

// Adds up one folder's non-folder entries and collects its sub-folders. A
// listing that fails part-way keeps what it read; an entry gone meanwhile
// adds nothing. An entry listed but out of reach (a folder whose names may
// be read but not entered) has a size nobody can add, so it sets `error`.
std::uint64_t read_folder(Dir& dir, std::vector<std::string>& subfolders, std::optional<OsError>& error) {
  std::uint64_t total = 0;
  platform::DirEntry entry;
  while (dir.next(entry)) {
    if (entry.type == FileType::directory) {
      subfolders.push_back(std::move(entry.name));
      continue;
    }
    // Every other entry needs its size; the listing's type saves a query
    // only for folders.
    auto meta = dir.metadata(entry.name);
    if (!meta) {
      if (platform::is_not_found(meta.error())) continue;
      error = meta.error();
      return total;
    }
    if (meta->type == FileType::directory) {
      subfolders.push_back(std::move(entry.name));
    } else {
      total += meta->size;
    }
  }
  return total;
}

// Puts a read folder's sub-folders on the stack, parented by that folder.
// Called with the mutex held.
void push_subfolders(Shared& shared, std::shared_ptr<Folder> folder, std::shared_ptr<const Dir> dir,
                     std::vector<std::string>& names) {
  if (names.empty()) return;
  folder->waiting = names.size();
  shared.hold(*folder, std::move(dir));
  for (std::string& name : names) shared.stack.push_back({folder, std::move(name)});
  names.clear();
}

// The folder just read, as a parent for its sub-folders. A folder that was
// listed but cannot be entered hides what its sub-folders hold: an error.
std::optional<std::shared_ptr<Folder>> folder_of(const Dir& dir, std::shared_ptr<Folder> up, std::string name,
                                                 std::optional<OsError>& error) {
  auto meta = dir.metadata(".");
  if (!meta) {
    error = meta.error();
    return std::nullopt;
  }
  auto folder = std::make_shared<Folder>();
  folder->up = std::move(up);
  folder->name = std::move(name);
  folder->device = meta->device;
  folder->inode = meta->inode;
  return folder;
}

// One walker: takes folders until the stack is empty and no other walker
// can add to it, or until a failure makes the total inexact.
std::uint64_t walk(Shared& shared) {
  std::uint64_t total = 0;
  std::vector<std::string> subfolders;
  for (;;) {
    Pending next;
    std::shared_ptr<const Dir> parent_dir;
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait(lock, [&] { return !shared.stack.empty() || shared.busy == 0 || shared.failure; });
      if (shared.stack.empty() || shared.failure) return total;
      next = std::move(shared.stack.back());
      shared.stack.pop_back();
      ++shared.busy;
      parent_dir = next.parent->dir;
      if (parent_dir) next.parent->used = ++shared.clock;
    }
    std::optional<OsError> error;
    if (!parent_dir) parent_dir = reopen(shared, *next.parent, error).value_or(nullptr);
    std::optional<Dir> dir;
    if (parent_dir) {
      auto opened = parent_dir->open_child(next.name);
      if (opened) {
        dir.emplace(std::move(*opened));
      } else if (!skips(opened.error())) {
        error = opened.error();
      }
    }
    parent_dir.reset();
    std::optional<std::shared_ptr<Folder>> folder;
    if (dir) {
      total += read_folder(*dir, subfolders, error);
      if (!error && !subfolders.empty()) folder = folder_of(*dir, next.parent, next.name, error);
    }
    {
      std::lock_guard lock(shared.mutex);
      // The parent closes once its last waiting sub-folder is open.
      if (--next.parent->waiting == 0) shared.release(*next.parent);
      if (error && !shared.failure) shared.failure = error;
      if (folder) push_subfolders(shared, std::move(*folder), std::make_shared<const Dir>(std::move(*dir)), subfolders);
      subfolders.clear();
      --shared.busy;
    }
    shared.changed.notify_all();
  }
}

}  // namespace

Expected<std::uint64_t> folder_size(const std::string& path) {
  // The folder itself is opened by path, following a link there like any
  // listing of a path does; below it nothing is followed.
  auto root = Dir::open(path);
  if (!root) {
    if (skips(root.error())) return std::uint64_t{0};
    return Error{"Can't measure " + path + ": " + root.error().message()};
  }

  Shared shared;
  std::vector<std::string> subfolders;
  std::uint64_t total = read_folder(*root, subfolders, shared.failure);
  if (!shared.failure && !subfolders.empty()) {
    auto folder = folder_of(*root, nullptr, path, shared.failure);
    if (folder) push_subfolders(shared, std::move(*folder), std::make_shared<const Dir>(std::move(*root)), subfolders);
  }

  std::vector<std::uint64_t> helper_totals(kWalkers - 1, 0);
  std::vector<std::thread> helpers;
  for (int i = 0; i < kWalkers - 1 && !shared.stack.empty(); ++i) {
    try {
      helpers.emplace_back([&shared, &mine = helper_totals[i]] { mine = walk(shared); });
    } catch (const std::system_error&) {
      break;  // no thread to spare: this one walks the whole tree
    }
  }
  total += walk(shared);
  for (std::thread& helper : helpers) helper.join();
  for (std::uint64_t part : helper_totals) total += part;
  if (shared.failure) return Error{"Can't measure " + path + ": " + shared.failure->message()};
  return total;
}

}  // namespace quarn::fs

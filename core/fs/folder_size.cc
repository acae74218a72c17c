// folder_size: two walkers share one stack of folders still to read, so both
// cores stay busy on a large tree. A folder is opened relative to its parent's
// handle (links never followed), so depth is not limited by path length; a
// parent stays open only while some of its sub-folders wait on the stack.
#include "core/fs/folder_size.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/platform/dir.h"

namespace quarn::fs {
namespace {

using platform::Dir;
using platform::FileType;

constexpr int kWalkers = 2;

// A folder waiting to be read: its name inside an open parent.
struct Pending {
  std::shared_ptr<const Dir> parent;
  std::string name;
};

struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Pending> stack;  // depth first: the newest folder is read next
  int busy = 0;                // walkers reading a folder that may push more
};

// Adds up one folder's non-folder entries and collects its sub-folders. A
// listing that fails part-way keeps what it read; an entry gone meanwhile
// adds nothing.
std::uint64_t read_folder(Dir& dir, std::vector<std::string>& subfolders) {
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
    if (!meta) continue;
    if (meta->type == FileType::directory) {
      subfolders.push_back(std::move(entry.name));
    } else {
      total += meta->size;
    }
  }
  return total;
}

// Puts a read folder's sub-folders on the stack, parented by that folder.
void push_subfolders(Shared& shared, Dir&& dir, std::vector<std::string>& names) {
  if (names.empty()) return;
  auto parent = std::make_shared<const Dir>(std::move(dir));
  for (std::string& name : names) shared.stack.push_back({parent, std::move(name)});
  names.clear();
}

// One walker: takes folders until the stack is empty and no other walker
// can add to it.
std::uint64_t walk(Shared& shared) {
  std::uint64_t total = 0;
  std::vector<std::string> subfolders;
  for (;;) {
    Pending next;
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait(lock, [&] { return !shared.stack.empty() || shared.busy == 0; });
      if (shared.stack.empty()) return total;
      next = std::move(shared.stack.back());
      shared.stack.pop_back();
      ++shared.busy;
    }
    auto dir = next.parent->open_child(next.name);
    next.parent.reset();  // the parent closes once its last waiting child is open
    if (dir) total += read_folder(*dir, subfolders);
    {
      std::lock_guard lock(shared.mutex);
      if (dir) push_subfolders(shared, std::move(*dir), subfolders);
      --shared.busy;
    }
    shared.changed.notify_all();
  }
}

}  // namespace

std::uint64_t folder_size(const std::string& path) {
  // The folder itself is opened by path, following a link there like any
  // listing of a path does; below it nothing is followed.
  auto root = Dir::open(path);
  if (!root) return 0;

  Shared shared;
  std::vector<std::string> subfolders;
  std::uint64_t total = read_folder(*root, subfolders);
  push_subfolders(shared, std::move(*root), subfolders);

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
  return total;
}

}  // namespace quarn::fs

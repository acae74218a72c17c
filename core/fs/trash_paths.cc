// trash_paths: move items to the desktop's trash, where the user can
// restore them.
#include "core/fs/file_ops.h"
#include "core/platform/path_parts.h"
#include "core/platform/trash.h"
#include "core/text/text.h"

namespace quarn::fs {

// All paths go to the trash in one call; on failure only the platform's text comes back, with no
// record of which items already went.
Expected<Done> trash_paths(const std::vector<std::string>& paths) {
  platform::TrashOutcome outcome = platform::move_to_trash(paths);
  if (!outcome.done) return Error{text::lossy_utf8(outcome.failure)};
  return Done{};
}

// Each path gets its own trash call, so the cancel flag is checked between items and each finished
// item is recorded. copy.entries grows along with items_done, because the watcher's entry count is
// read from copy.
Expected<Done> trash_paths(const std::vector<std::string>& paths, Progress& progress) {
  progress.items_total = paths.size();
  for (const std::string& path : paths) {
    if (progress.cancelled()) {
      return Error{"Moved " + std::to_string(progress.items_done.load()) + " of " + std::to_string(paths.size()) +
                   " items to the trash; cancelled"};
    }
    progress.set_current(text::lossy_utf8(platform::final_name(path).value_or(path)));
    platform::TrashOutcome outcome = platform::move_to_trash({path});
    if (!outcome.done) return Error{text::lossy_utf8(outcome.failure)};
    progress.items_done += 1;
    progress.copy.entries += 1;
    // An empty target stands for an item the trash kept no nameable record of, so restore_trashed
    // has nothing to pass for it.
    progress.add_done({path, outcome.records.empty() ? std::string() : outcome.records.front()});
  }
  return Done{};
}

Expected<std::string> restore_trashed(const std::string& record) {
  platform::RestoreOutcome outcome = platform::restore_from_trash(record);
  if (!outcome.done) return Error{text::lossy_utf8(outcome.failure)};
  return text::lossy_utf8(outcome.restored);
}

}  // namespace quarn::fs

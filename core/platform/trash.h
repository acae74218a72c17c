// The desktop's trash (the Recycle Bin on Windows): items go there so the
// user can restore them from it.
#pragma once

#include <string>
#include <vector>

namespace quarn::platform {

struct TrashOutcome {
  bool done = true;
  std::string failure;  // the trash's own description, when not done
  // For each path trashed, in order: the full path of the record the trash
  // keeps of where it came from (a freedesktop .trashinfo), which
  // restore_from_trash takes; empty when the trash keeps none we can name.
  std::vector<std::string> records;
};

// Trashes the paths one by one, in order, and stops at the first that
// fails; those before it stay in the trash.
TrashOutcome move_to_trash(const std::vector<std::string>& paths);

struct RestoreOutcome {
  bool done = false;
  std::string restored;  // the original path, put back
  std::string failure;   // a sentence, when not done
};

// Puts the trashed item that `record` (as move_to_trash named it) describes
// back where it came from, never over anything that took its place since,
// and drops the record. Fails with a sentence on a record that is not in a
// trash, an item gone from the trash, or a taken original place.
RestoreOutcome restore_from_trash(const std::string& record);

}  // namespace quarn::platform

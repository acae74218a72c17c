// The desktop's trash (the Recycle Bin on Windows): items go there so the
// user can restore them from it.
#pragma once

#include <string>
#include <vector>

namespace quarn::platform {

struct TrashOutcome {
  bool done = true;
  std::string failure;  // the trash's own description, when not done
};

// Trashes the paths one by one, in order, and stops at the first that
// fails; those before it stay in the trash.
TrashOutcome move_to_trash(const std::vector<std::string>& paths);

}  // namespace quarn::platform

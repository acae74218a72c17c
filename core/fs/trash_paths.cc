// trash_paths: move items to the desktop's trash, where the user can
// restore them.
#include "core/fs/file_ops.h"
#include "core/platform/trash.h"
#include "core/text/text.h"

namespace quarn::fs {

Expected<Done> trash_paths(const std::vector<std::string>& paths) {
  platform::TrashOutcome outcome = platform::move_to_trash(paths);
  if (!outcome.done) return Error{text::lossy_utf8(outcome.failure)};
  return Done{};
}

}  // namespace quarn::fs

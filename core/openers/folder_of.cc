// The folder of a path, where editors and terminals are started for it.
#include "core/openers/openers.h"
#include "core/platform/dir.h"
#include "core/platform/path_parts.h"
#include "core/text/text.h"

namespace quarn::openers {

std::string folder_of(const std::string& path) {
  auto meta = platform::metadata(path, true);
  if (meta && meta->type == platform::FileType::directory) return path;
  // A path that does not exist counts as a file: its parent is taken.
  return text::lossy_utf8(platform::parent_path(path).value_or(path));
}

}  // namespace quarn::openers

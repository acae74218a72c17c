// make_dir: create one folder whose parent exists.
#include "core/fs/file_ops.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/path_parts.h"
#include "core/text/text.h"

namespace quarn::fs {

Expected<std::string> make_dir(const std::string& parent, const std::string& name) {
  // The name is the user's to choose and the system's to refuse. An empty
  // parent names no folder, so the system gets the empty path and answers
  // for it (joining would quietly make it "/").
  std::string target = platform::is_absolute(name) ? name
                       : parent.empty()            ? std::string()
                                                   : platform::join(parent, name);
  platform::Status made = platform::create_dir(target);
  if (!made) return Error{made.error().message()};
  return text::lossy_utf8(target);
}

Expected<Done> remove_new_folder(const std::string& path) {
  platform::Status removed = platform::remove_empty_dir(path);
  if (removed) return Done{};
  const std::string name = text::lossy_utf8(platform::final_name(path).value_or(path));
  if (platform::metadata(path, false) && platform::metadata(path, false)->type == platform::FileType::directory) {
    return Error{"Can't remove " + name + ": it is no longer empty."};
  }
  return Error{"Can't remove " + name + ": " + removed.error().message()};
}

}  // namespace quarn::fs

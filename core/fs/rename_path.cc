// rename_path: rename one item in place, never over another.
#include <optional>

#include "core/fs/file_ops.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/path_parts.h"
#include "core/text/text.h"

namespace quarn::fs {

namespace {

// Characters no new name may hold, on any system the page runs on. They are
// all ASCII, so a byte search finds exactly the characters.
constexpr std::string_view kRefusedCharacters = "\\/:*?\"<>|";

}  // namespace

Expected<std::string> rename_path(const std::string& path, const std::string& new_name) {
  if (new_name.find_first_of(kRefusedCharacters) != std::string::npos) {
    return Error{"A name can't contain \\ / : * ? \" < > |"};
  }
  std::optional<std::string> parent = platform::parent_path(path);
  if (!parent) return Error{"No parent folder"};

  std::string target = platform::join(*parent, new_name);
  const std::string taken = new_name + " already exists";
  // Anything at the name counts, a dangling link too. The rename itself
  // refuses a name that appears after this look.
  if (platform::metadata(target, false)) return Error{taken};
  platform::Status renamed = platform::rename_no_replace(platform::clean_path(path), target);
  if (!renamed) {
    return Error{platform::is_already_exists(renamed.error()) ? taken : renamed.error().message()};
  }
  return text::lossy_utf8(target);
}

}  // namespace quarn::fs

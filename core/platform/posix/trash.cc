// POSIX desktops: the freedesktop.org Trash through GIO, which moves each
// item into the trash of its own file system and writes the .trashinfo a
// desktop trash restores from. GIO never copies: where no trash can take an
// item (a tmpfs, another user's mount) it fails with its own message.
#include <gio/gio.h>

#include "core/platform/trash.h"

namespace quarn::platform {

TrashOutcome move_to_trash(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    gboolean trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (!trashed) {
      TrashOutcome outcome{false, error ? error->message : "The item could not be moved to the trash"};
      if (error) g_error_free(error);
      return outcome;
    }
  }
  return {};
}

}  // namespace quarn::platform

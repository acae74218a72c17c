// POSIX desktops: GLib reads the XDG user-dirs settings and the mount table
// and knows which mounts a file manager would show.
#include <gio/gunixmounts.h>
#include <glib.h>

#include "core/platform/user_folders.h"

namespace quarn::platform {

std::optional<std::string> user_folder(UserFolder which) {
  GUserDirectory id = G_USER_DIRECTORY_DESKTOP;
  switch (which) {
    case UserFolder::desktop: id = G_USER_DIRECTORY_DESKTOP; break;
    case UserFolder::downloads: id = G_USER_DIRECTORY_DOWNLOAD; break;
    case UserFolder::documents: id = G_USER_DIRECTORY_DOCUMENTS; break;
    case UserFolder::pictures: id = G_USER_DIRECTORY_PICTURES; break;
  }
  const gchar* dir = g_get_user_special_dir(id);
  if (!dir) return std::nullopt;
  return std::string(dir);
}

std::vector<std::string> shown_mounts() {
  std::vector<std::string> out;
  GList* mounts = g_unix_mounts_get(nullptr);
  for (GList* item = mounts; item; item = item->next) {
    auto* mount = static_cast<GUnixMountEntry*>(item->data);
    if (g_unix_mount_guess_should_display(mount)) out.emplace_back(g_unix_mount_get_mount_path(mount));
  }
  g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
  return out;
}

}  // namespace quarn::platform

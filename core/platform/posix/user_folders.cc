// POSIX desktops: the profile folder is $HOME; GLib reads the XDG user-dirs
// settings and the mount table and knows which mounts a file manager would
// show.
#include <gio/gunixmounts.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/platform/path_parts.h"
#include "core/platform/user_folders.h"
#include "core/text/text.h"

namespace quarn::platform {
namespace {

// The bytes as a double-quoted literal: escapes for quotes, backslashes and
// control characters, \xNN for each byte that is not UTF-8.
std::string debug_quoted(std::string_view bytes) {
  std::string out = "\"";
  size_t i = 0;
  while (i < bytes.size()) {
    text::Sequence seq = text::sequence_at(bytes, i);
    if (seq.valid && seq.length > 1) {
      out.append(bytes.substr(i, seq.length));
      i += seq.length;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    char buf[12];
    if (c >= 0x80) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
    } else if (c == '"' || c == '\\') {
      std::snprintf(buf, sizeof buf, "\\%c", c);
    } else if (c == '\n') {
      std::snprintf(buf, sizeof buf, "\\n");
    } else if (c == '\r') {
      std::snprintf(buf, sizeof buf, "\\r");
    } else if (c == '\t') {
      std::snprintf(buf, sizeof buf, "\\t");
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\u{%x}", c);
    } else {
      std::snprintf(buf, sizeof buf, "%c", c);
    }
    out += buf;
    ++i;
  }
  out.push_back('"');
  return out;
}

}  // namespace

Expected<std::string> profile_folder() {
  const char* value = std::getenv("HOME");
  if (!value || !*value) return Error{"environment variable not found"};
  if (!text::is_utf8(value)) return Error{"environment variable was not valid unicode: " + debug_quoted(value)};
  return std::string(value);
}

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

std::vector<Volume> volumes() {
  std::vector<Volume> out{{"/", "/"}};
  GList* mounts = g_unix_mounts_get(nullptr);
  for (GList* item = mounts; item; item = item->next) {
    auto* mount = static_cast<GUnixMountEntry*>(item->data);
    if (!g_unix_mount_guess_should_display(mount)) continue;
    std::string path = g_unix_mount_get_mount_path(mount);
    bool listed = false;
    for (const Volume& v : out) listed |= v.path == path;  // a path mounted over twice shows once
    if (!listed) out.push_back({final_name(path).value_or(path), path});
  }
  g_list_free_full(mounts, reinterpret_cast<GDestroyNotify>(g_unix_mount_free));
  return out;
}

}  // namespace quarn::platform

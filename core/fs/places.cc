// places: home first (listed unchecked), then the user folders that exist,
// then the drives: "/" and the volumes a Linux desktop shows. A probe that
// fails only leaves its place out.
#include "core/fs/places.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dir.h"
#include "core/platform/user_folders.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

struct Place {
  std::string name;
  std::string path;
  std::string_view kind;
};

struct UserFolderRow {
  platform::UserFolder which;
  std::string_view english;  // its name under home when the settings name none
  std::string_view kind;
};

constexpr UserFolderRow kUserFolders[] = {
    {platform::UserFolder::desktop, "Desktop", "desktop"},
    {platform::UserFolder::downloads, "Downloads", "downloads"},
    {platform::UserFolder::documents, "Documents", "documents"},
    {platform::UserFolder::pictures, "Pictures", "pictures"},
};

std::string base_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || path.size() == 1) return std::string(path);
  return std::string(path.substr(slash + 1));
}

bool same_folder(const platform::Metadata& a, const platform::Metadata& b) {
  return a.device == b.device && a.inode == b.inode;
}

// The user folders under `home`: where the settings name one, that folder
// (localised names included), unless it is home itself, which is how the
// settings switch a folder off; otherwise the English name under home.
void add_user_folders(std::vector<Place>& out, const std::string& home) {
  auto home_meta = platform::metadata(home, /*follow=*/true);
  for (const UserFolderRow& row : kUserFolders) {
    std::optional<std::string> setting = platform::user_folder(row.which);
    std::string path = setting ? *setting : platform::join(home, row.english);
    auto meta = platform::metadata(path, /*follow=*/true);  // a file of that name counts too
    if (!meta) continue;
    if (setting && home_meta && same_folder(*meta, *home_meta)) continue;
    out.push_back({setting ? base_name(path) : std::string(row.english), path, row.kind});
  }
}

void add_drives(std::vector<Place>& out) {
  out.push_back({"/", "/", "drive"});
  std::vector<std::string> seen{"/"};
  for (std::string& mount : platform::shown_mounts()) {
    bool listed = false;
    for (const std::string& s : seen) listed |= s == mount;  // a path mounted over twice shows once
    if (listed) continue;
    seen.push_back(mount);
    out.push_back({base_name(mount), std::move(mount), "drive"});
  }
}

void append_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  text::append_json_escaped(out, text::lossy_utf8(bytes));
  out.push_back('"');
}

}  // namespace

Reply places() {
  std::vector<Place> list;
  // An empty HOME names no folder; a value that is not UTF-8 cannot be shown.
  const char* home = std::getenv("HOME");
  if (home && *home && text::is_utf8(home)) {
    list.push_back({"Home", home, "home"});
    add_user_folders(list, home);
  }
  add_drives(list);

  std::string out = "[";
  for (const Place& place : list) {
    if (out.size() > 1) out.push_back(',');
    out += "{\"name\":";
    append_string(out, place.name);
    out += ",\"path\":";
    append_string(out, place.path);
    out += ",\"kind\":";
    append_string(out, place.kind);
    out.push_back('}');
  }
  out.push_back(']');
  return Reply::value(std::move(out));
}

}  // namespace quarn::fs

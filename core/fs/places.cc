// places: home first (listed unchecked), then the user folders that exist,
// then the drives the platform knows (see platform::volumes). A probe that
// fails only leaves its place out.
#include "core/fs/places.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/dir.h"
#include "core/platform/user_folders.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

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

// Where a user folder is: where the settings name one, that folder
// (localised names included), unless it is home itself, which is how the
// settings switch a folder off (nothing then); otherwise the English name
// under home.
struct Located {
  std::string path;
  bool from_settings = false;
};

std::optional<Located> locate(const UserFolderRow& row, const std::string& home) {
  std::optional<std::string> setting = platform::user_folder(row.which);
  if (!setting) return Located{platform::join(home, row.english), false};
  auto meta = platform::metadata(*setting, /*follow=*/true);
  auto home_meta = platform::metadata(home, /*follow=*/true);
  if (meta && home_meta && same_folder(*meta, *home_meta)) return std::nullopt;
  return Located{*setting, true};
}

// The user folders under `home` that exist.
void add_user_folders(std::vector<Place>& out, const std::string& home) {
  for (const UserFolderRow& row : kUserFolders) {
    std::optional<Located> at = locate(row, home);
    if (!at || !platform::metadata(at->path, /*follow=*/true)) continue;  // a file of that name counts too
    out.push_back({text::lossy_utf8(at->from_settings ? base_name(at->path) : row.english), text::lossy_utf8(at->path),
                   row.kind});
  }
}

void add_drives(std::vector<Place>& out) {
  for (const platform::Volume& volume : platform::volumes()) {
    out.push_back({text::lossy_utf8(volume.name), text::lossy_utf8(volume.path), "drive"});
  }
}

}  // namespace

std::string downloads_folder(const std::string& home) {
  constexpr const UserFolderRow& row = kUserFolders[1];
  static_assert(row.which == platform::UserFolder::downloads);
  std::optional<Located> at = locate(row, home);
  return at ? at->path : platform::join(home, row.english);
}

std::vector<Place> places() {
  std::vector<Place> list;
  if (auto home = platform::profile_folder()) {
    list.push_back({"Home", *home, "home"});
    add_user_folders(list, *home);
  }
  add_drives(list);
  return list;
}

void write_json(text::JsonWriter& out, const Place& place) {
  out.open_object();
  out.key("name").string(place.name);
  out.key("path").string(place.path);
  out.key("kind").string(place.kind);
  out.close_object();
}

}  // namespace quarn::fs

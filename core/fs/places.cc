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
    out.push_back({text::lossy_utf8(setting ? base_name(path) : row.english), text::lossy_utf8(path), row.kind});
  }
}

void add_drives(std::vector<Place>& out) {
  for (const platform::Volume& volume : platform::volumes()) {
    out.push_back({text::lossy_utf8(volume.name), text::lossy_utf8(volume.path), "drive"});
  }
}

}  // namespace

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

// places: the sidebar's fixed list of home, user folders and drives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text/json.h"

namespace quarn::fs {

struct Place {
  std::string name;       // the label, as text
  std::string path;       // as text
  std::string_view kind;  // "home", "desktop", "downloads", "documents", "pictures" or "drive"
};

// "Home" (the profile folder), the desktop, downloads, documents and
// pictures folders that exist, then "/" and the mounted volumes a desktop
// shows, each of kind "drive". Never an error.
std::vector<Place> places();

// The downloads folder that places() shows for `home` (whether it exists or
// not): the one the desktop's settings name, else "Downloads" under home.
std::string downloads_folder(const std::string& home);

// {"name", "path", "kind"}
void write_json(text::JsonWriter& out, const Place& place);

}  // namespace quarn::fs

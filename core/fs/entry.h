// The Entry record: one row of a listing, written with its keys in a fixed
// order. Listings, remote listings and search hits all produce it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/dir.h"
#include "core/text/json.h"

namespace quarn::fs {

// What a symbolic link (or junction) points to. The entry itself still
// describes the link: `is_dir` stays false and walks never follow it.
struct Link {
  std::string target;                 // as the link holds it, valid UTF-8 (on Windows the path it resolves to)
  std::optional<std::string> folder;  // the folder it resolves to, when it leads to one
};

struct Entry {
  std::string name;  // valid UTF-8
  std::string path;  // valid UTF-8
  bool is_dir = false;
  std::uint64_t size = 0;
  double modified = 0;  // seconds since 1970, fraction kept; 0 before 1970
  double created = 0;
  std::string ext;  // lower-cased, empty for folders
  bool hidden = false;
  std::optional<std::string> project;
  std::optional<Link> link;  // set for links only
};

// Seconds since 1970 as the record carries them: kept to 100 ns steps, and
// 0 for any time before 1970.
double record_time(const platform::Timestamp& t);

// The lower-cased text after the last "." of a file name, or "" when the
// name has none, only a leading one, ends with one, or is "..".
std::string extension_of(std::string_view name);

// {"name", "path", "is_dir", "size", "modified", "created", "ext", "hidden",
// "project", "link"}; "link" is null, or {"target", "folder"} for a link.
void write_json(text::JsonWriter& out, const Entry& entry);

}  // namespace quarn::fs

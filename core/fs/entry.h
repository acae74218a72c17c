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
};

// Seconds since 1970 as the record carries them: kept to 100 ns steps, and
// 0 for any time before 1970.
double record_time(const platform::Timestamp& t);

// The lower-cased text after the last "." of a file name, or "" when the
// name has none, only a leading one, ends with one, or is "..".
std::string extension_of(std::string_view name);

// {"name", "path", "is_dir", "size", "modified", "created", "ext", "hidden",
// "project"}
void write_json(text::JsonWriter& out, const Entry& entry);

}  // namespace quarn::fs

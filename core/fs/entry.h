// The Entry record: one row of a listing, written with its keys in a fixed
// order. Listings, remote listings and search hits all produce it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/dir.h"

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

// Appends the entry as a JSON object.
void append_json(std::string& out, const Entry& entry);

// The same, for an entry whose `path` is its folder and its name: the folder
// is given already as JSON text (escaped, with its separator), so a listing
// escapes it once instead of once per entry. `entry.path` is not read.
void append_json(std::string& out, const Entry& entry, std::string_view escaped_folder);

// Appends a number as JSON that always reads back as a float ("3.0", not "3").
void append_json_float(std::string& out, double value);

}  // namespace quarn::fs

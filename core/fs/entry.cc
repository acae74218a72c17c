/*
 * Turns platform timestamps and file names into Entry fields, and writes an Entry as a JSON object
 * whose keys keep a fixed order.
 */
#include "core/fs/entry.h"

#include "core/text/text.h"

namespace quarn::fs {

double record_time(const platform::Timestamp& t) {
  if (t.seconds < 0) return 0;
  // Nanoseconds are cut to whole 100 ns steps before dividing: 5 s and 123456789 ns give 1234567
  // steps, so 5.1234567.
  return static_cast<double>(t.seconds) + static_cast<double>(t.nanoseconds / 100) / 1e7;
}

std::string extension_of(std::string_view name) {
  if (name == "..") return {};
  auto dot = name.rfind('.');
  // ".bashrc" has its last dot at 0 and gives "", while "a.TAR.GZ" gives "gz".
  if (dot == std::string_view::npos || dot == 0) return {};
  return text::lower(text::lossy_utf8(name.substr(dot + 1)));
}

void write_json(text::JsonWriter& out, const Entry& e) {
  out.open_object();
  out.key("name").string(e.name);
  out.key("path").string(e.path);
  out.key("is_dir").boolean(e.is_dir);
  out.key("size").number(e.size);
  out.key("modified").floating(e.modified);
  out.key("created").floating(e.created);
  out.key("ext").string(e.ext);
  out.key("hidden").boolean(e.hidden);
  out.key("project").string_or_null(e.project);
  // The "link" key is always written, as null when the entry is no link, so every entry has the
  // same keys.
  out.key("link");
  if (e.link) {
    out.open_object();
    out.key("target").string(e.link->target);
    out.key("folder").string_or_null(e.link->folder);
    out.close_object();
  } else {
    out.null();
  }
  out.close_object();
}

}  // namespace quarn::fs

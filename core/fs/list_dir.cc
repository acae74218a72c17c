#include "core/fs/list_dir.h"

#include "core/fs/entry.h"
#include "core/platform/dir.h"
#include "core/projects/detector.h"
#include "core/text/text.h"

namespace quarn::fs {

Reply list_dir(const std::string& path, bool detect) {
  auto opened = platform::Dir::open(path);
  if (!opened) return Reply::error("Can't open " + path + ": " + opened.error().message());
  platform::Dir& dir = *opened;

  std::string out = "[";
  out.reserve(64 * 1024);
  bool first = true;
  platform::DirEntry item;
  Entry entry;
  while (dir.next(item)) {
    auto meta = dir.metadata(item.name);
    if (!meta) continue;  // gone since the folder was read: not part of the listing
    entry.name = text::lossy_utf8(item.name);
    entry.path = platform::join(path, entry.name);
    entry.is_dir = meta->type == platform::FileType::directory;
    entry.size = entry.is_dir ? 0 : meta->size;
    entry.modified = record_time(meta->modified);
    entry.created = record_time(meta->created);
    entry.ext = entry.is_dir ? std::string() : extension_of(item.name);
    entry.hidden = meta->hidden_flag || (!item.name.empty() && item.name[0] == '.');
    entry.project = entry.is_dir && detect ? projects::detect_project(dir, item.name, entry.path) : std::nullopt;
    if (!first) out.push_back(',');
    first = false;
    append_json(out, entry);
  }
  out.push_back(']');
  return Reply::value(std::move(out));
}

}  // namespace quarn::fs

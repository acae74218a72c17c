#include "core/fs/list_dir.h"

#include "core/base/parallel_blocks.h"
#include "core/fs/entry.h"
#include "core/platform/dir.h"
#include "core/projects/detector.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

// Names are read in one pass; the per-entry work (a metadata query each,
// the detector for folders, the JSON text) is shared out in blocks over the
// cores as the names come, each block writing its own text so the listing's
// order stands. Reading the names only touches the handle's own buffer, and
// the work only asks the system through the handle, so both go on at once.
constexpr size_t kBlock = 512;
constexpr size_t kMaxThreads = 4;

// What a link points to: the only entries that cost requests of their own
// beyond the listing's (the link's text, the target's type, and the folder
// it resolves to), so the page can mark them and open a linked folder.
// A link that leads nowhere, in a loop or to something other than a folder
// keeps its text and no folder.
Link link_of(const platform::Dir& dir, const std::string& raw_path, const std::string& name) {
  Link link;
  if (auto target = dir.link_target(name)) link.target = text::lossy_utf8(*target);
  auto followed = dir.metadata(name, true);
  if (followed && followed->type == platform::FileType::directory) {
    if (auto real = platform::resolved_path(raw_path)) link.folder = text::lossy_utf8(*real);
  }
  return link;
}

// Everything about one listed name, from its own metadata, into a record
// reused for the whole block; false when the name has gone since the
// folder was read (it is then not part of the listing). A folder that may
// be read but not searched gives its names and no metadata: such an entry
// keeps what the listing itself says (folder or not), with zero sizes and
// times. `folder` is the requested path with its separator.
bool fill_entry(const platform::Dir& dir, const std::string& folder, const platform::DirEntry& item, bool detect,
                Entry& entry) {
  auto meta = dir.metadata(item.name);
  if (!meta && platform::is_not_found(meta.error())) return false;
  const platform::Metadata known = meta ? *meta : platform::Metadata{item.type};
  entry.name = text::lossy_utf8(item.name);
  entry.path.assign(folder).append(entry.name);
  entry.is_dir = known.type == platform::FileType::directory;
  entry.size = entry.is_dir ? 0 : known.size;
  entry.modified = record_time(known.modified);
  entry.created = record_time(known.created);
  entry.ext = entry.is_dir ? std::string() : extension_of(item.name);
  entry.hidden = known.hidden_flag || (!item.name.empty() && item.name[0] == '.');
  entry.project.reset();
  // Nothing below a folder that cannot be searched can be looked at.
  if (entry.is_dir && detect && meta) entry.project = projects::detect_project(dir, item.name, entry.path);
  entry.link.reset();
  if (known.type == platform::FileType::symlink) entry.link = link_of(dir, folder + item.name, item.name);
  return true;
}

}  // namespace

Expected<Listing> list_dir(const std::string& path, bool detect) {
  auto opened = platform::Dir::open(path);
  if (!opened) return Error{"Can't open " + path + ": " + opened.error().message()};

  platform::Dir& dir = *opened;
  const std::string folder = platform::join(path, "");
  Listing listing;
  listing.blocks = map_blocks_as_read<platform::DirEntry, std::string>(
      [&dir](platform::DirEntry& item) { return dir.next(item); }, kBlock, kMaxThreads,
      [&](std::vector<platform::DirEntry>& items, std::string& piece) {
        piece.reserve(kBlock * 200);
        text::JsonWriter out(piece);
        Entry entry;
        for (const platform::DirEntry& item : items) {
          if (fill_entry(dir, folder, item, detect, entry)) write_json(out, entry);
        }
      });
  return listing;
}

void write_json(text::JsonWriter& out, const Listing& listing) {
  size_t total = 2;
  for (const std::string& piece : listing.blocks) total += piece.size() + 1;
  out.reserve(total);
  out.open_array();
  for (const std::string& piece : listing.blocks) {
    if (!piece.empty()) out.raw(piece);  // a block whose every entry had gone
  }
  out.close_array();
}

}  // namespace quarn::fs

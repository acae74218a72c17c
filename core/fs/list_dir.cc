#include "core/fs/list_dir.h"

#include "core/fs/blocks.h"
#include "core/platform/dir.h"
#include "core/projects/detector.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

// Everything about one listed name, from its own metadata; false when it
// has gone since the folder was read (it is then not part of the listing).
bool fill_entry(const platform::Dir& dir, const std::string& folder, const platform::DirEntry& item, bool detect,
                Entry& entry) {
  auto meta = dir.metadata(item.name);
  if (!meta) return false;
  entry.name = text::lossy_utf8(item.name);
  entry.path = platform::join(folder, entry.name);
  entry.is_dir = meta->type == platform::FileType::directory;
  entry.size = entry.is_dir ? 0 : meta->size;
  entry.modified = record_time(meta->modified);
  entry.created = record_time(meta->created);
  entry.ext = entry.is_dir ? std::string() : extension_of(item.name);
  entry.hidden = meta->hidden_flag || (!item.name.empty() && item.name[0] == '.');
  if (entry.is_dir && detect) entry.project = projects::detect_project(dir, item.name, entry.path);
  return true;
}

}  // namespace

Expected<Listing> list_dir(const std::string& path, bool detect) {
  auto opened = platform::Dir::open(path);
  if (!opened) return Error{"Can't open " + path + ": " + opened.error().message()};
  const platform::Dir& dir = *opened;

  // Names are read in one pass; the per-entry work (a metadata query each,
  // the detector for folders) is shared out in blocks over the cores.
  std::vector<platform::DirEntry> items;
  platform::DirEntry item;
  while (opened->next(item)) items.push_back(std::move(item));

  Listing listing;
  listing.entries.resize(items.size());
  std::vector<char> listed(items.size(), 0);
  for_each_block(items.size(), [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) listed[i] = fill_entry(dir, path, items[i], detect, listing.entries[i]);
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!listed[i]) continue;
    if (kept != i) listing.entries[kept] = std::move(listing.entries[i]);
    ++kept;
  }
  listing.entries.resize(kept);
  return listing;
}

void write_json(text::JsonWriter& out, const Listing& listing) {
  const std::vector<Entry>& entries = listing.entries;
  std::vector<std::string> blocks(block_count(entries.size()));
  for_each_block(entries.size(), [&](std::size_t block, std::size_t begin, std::size_t end) {
    std::string& piece = blocks[block];
    piece.reserve(kBlock * 200);
    text::JsonWriter writer(piece);
    for (std::size_t i = begin; i < end; ++i) write_json(writer, entries[i]);
  });
  std::size_t total = 2;
  for (const std::string& piece : blocks) total += piece.size() + 1;
  out.reserve(total);
  out.open_array();
  for (const std::string& piece : blocks) out.raw(piece);
  out.close_array();
}

}  // namespace quarn::fs

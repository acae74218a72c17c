#include "core/fs/list_dir.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/fs/entry.h"
#include "core/platform/dir.h"
#include "core/projects/detector.h"
#include "core/text/text.h"

namespace quarn::fs {
namespace {

// Names are read in one pass; the per-entry work (a metadata query each, the
// detector for folders, the JSON text) is shared out in blocks over the
// cores, each block writing its own text so the listing's order stands.
constexpr size_t kBlock = 512;
constexpr size_t kMaxThreads = 4;

struct Job {
  const std::string& path;
  std::string escaped_folder;  // the folder as JSON text, with its separator
  const platform::Dir& dir;
  const std::vector<platform::DirEntry>& items;
  bool detect;
};

void write_block(const Job& job, size_t begin, size_t end, std::string& out) {
  Entry entry;
  for (size_t i = begin; i < end; ++i) {
    const platform::DirEntry& item = job.items[i];
    auto meta = job.dir.metadata(item.name);
    if (!meta) continue;  // gone since the folder was read: not part of the listing
    entry.name = text::lossy_utf8(item.name);
    entry.is_dir = meta->type == platform::FileType::directory;
    entry.size = entry.is_dir ? 0 : meta->size;
    entry.modified = record_time(meta->modified);
    entry.created = record_time(meta->created);
    entry.ext = entry.is_dir ? std::string() : extension_of(item.name);
    entry.hidden = meta->hidden_flag || (!item.name.empty() && item.name[0] == '.');
    entry.project = std::nullopt;
    if (entry.is_dir && job.detect) {
      entry.project = projects::detect_project(job.dir, item.name, platform::join(job.path, entry.name));
    }
    out.push_back(',');
    append_json(out, entry, job.escaped_folder);
  }
}

}  // namespace

Reply list_dir(const std::string& path, bool detect) {
  auto opened = platform::Dir::open(path);
  if (!opened) return Reply::error("Can't open " + path + ": " + opened.error().message());
  platform::Dir& dir = *opened;

  std::vector<platform::DirEntry> items;
  platform::DirEntry item;
  while (dir.next(item)) items.push_back(std::move(item));

  Job job{path, {}, dir, items, detect};
  text::append_json_escaped(job.escaped_folder, platform::join(path, ""));

  const size_t blocks = (items.size() + kBlock - 1) / kBlock;
  std::vector<std::string> texts(blocks);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t b; (b = next.fetch_add(1)) < blocks;) {
      texts[b].reserve(kBlock * 200);
      write_block(job, b * kBlock, std::min(items.size(), (b + 1) * kBlock), texts[b]);
    }
  };
  const size_t helpers = std::min<size_t>({blocks, kMaxThreads, std::max(1u, std::thread::hardware_concurrency()) * 2});
  std::vector<std::thread> threads;
  for (size_t t = 1; t < helpers; ++t) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();

  size_t total = 2;
  for (const auto& t : texts) total += t.size();
  std::string out;
  out.reserve(total);
  out.push_back('[');
  for (const auto& t : texts) out.append(t);
  if (out.size() > 1) out.erase(1, 1);  // the leading comma of the first entry
  out.push_back(']');
  return Reply::value(std::move(out));
}

}  // namespace quarn::fs

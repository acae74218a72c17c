// search: the walk, the budget check before each folder, and the reply with
// each surviving hit's size and time read once the walk is over, within the
// same budget.
#include "core/search/search.h"

#include <chrono>
#include <string_view>
#include <vector>

#include "core/fs/entry.h"
#include "core/platform/dir.h"
#include "core/platform/folder_scan.h"
#include "core/search/hit_buffer.h"
#include "core/search/query.h"
#include "core/text/text.h"

namespace quarn::search {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBudget = std::chrono::milliseconds(4000);
// The part of the budget the walk leaves for what follows it: the folder
// being read when the walk's time is up, ordering the hits and reading the
// best ones. Without it a big walk ended a few hundred ms past the budget.
constexpr auto kAfterWalk = std::chrono::milliseconds(400);
// Hits whose size and time are read between two looks at the clock.
constexpr std::size_t kHitsPerTimeCheck = 256;

// Folders with exactly these names are never entered (they still count and
// can be hits themselves): tool output, dependencies, system folders.
bool is_skipped(std::string_view name) {
  static const TextSet kSkip = {"node_modules", ".git", "target", "$RECYCLE.BIN", "System Volume Information",
                                "bin",          "obj",  ".next",  "dist",         "__pycache__",
                                ".venv",        "venv"};
  return kSkip.contains(name);
}

// Full Unicode lower-casing of stored name bytes into a buffer the walk
// reuses; most names are ASCII and need neither decoding nor ICU.
void lower_into(std::string_view raw, std::string& out) {
  if (!text::is_ascii(raw)) {
    text::lower_into(text::lossy_utf8(raw), out);
    return;
  }
  text::lower_into(raw, out);
}

// The lower-cased text after the last "." (none when the only "." leads).
void extension_into(std::string_view raw, std::string& out) {
  const std::size_t dot = raw.rfind('.');
  if (dot == std::string_view::npos || dot == 0) {
    out.clear();
  } else {
    lower_into(raw.substr(dot + 1), out);
  }
}

struct Walk {
  std::uint64_t scanned = 0;
  bool truncated = false;
};

// Depth first: the most recently found folder is read next. Links are never
// directories here, so they are never followed and cycles cannot trap us.
Walk walk(const std::string& root, const Query& query, HitBuffer& best, const OutOfTime& out_of_time) {
  Walk done;
  std::vector<std::string> folders{root};
  std::string folder, lowered, extension;
  auto visit = [&](std::string_view name, platform::FileType type) {
    ++done.scanned;
    const bool is_dir = type == platform::FileType::directory;
    if (is_dir && !is_skipped(name)) folders.push_back(platform::join(folder, name));

    if (query.ext_clause) {
      if (is_dir) return;
      extension_into(name, extension);
      if (!query.extensions.contains(extension)) return;
    }
    std::int32_t score = 0;
    if (!query.needle.empty()) {
      lower_into(name, lowered);
      auto scored = score_name(lowered, query.needle);
      if (!scored) return;
      score = *scored;
    }
    if (!best.wants(score)) return;
    best.add(Hit{score, is_dir, platform::join(folder, name), text::lossy_utf8(name)});
  };
  while (!folders.empty()) {
    folder = std::move(folders.back());
    folders.pop_back();
    if (out_of_time()) {
      done.truncated = true;
      break;
    }
    // A folder gone or closed to this user is skipped, as it is not there
    // for them. Any other failure (a path longer than the system takes, no
    // descriptor to spare) leaves part of the tree unread: the reply says so.
    if (auto scanned = platform::scan_folder(folder, visit); !scanned && !platform::is_out_of_reach(scanned.error())) {
      done.truncated = true;
    }
  }
  return done;
}

// Only the hits that survive need their size and time, so only they are
// asked about, once, after the walk (links describe themselves).
fs::Entry entry_of(const Hit& hit) {
  fs::Entry entry;
  entry.name = hit.name;
  entry.path = text::lossy_utf8(hit.path);
  entry.is_dir = hit.is_dir;
  if (auto meta = platform::metadata(hit.path, /*follow=*/false)) {
    entry.size = hit.is_dir ? 0 : meta->size;
    entry.modified = fs::record_time(meta->modified);
  }
  entry.ext = fs::extension_of(hit.name);
  return entry;
}

}  // namespace

SearchResult search(const std::string& root, const std::string& query, std::uint64_t limit) {
  const auto start = Clock::now();
  return search(root, query, limit, [start] { return Clock::now() - start > kBudget - kAfterWalk; });
}

SearchResult search(const std::string& root, const std::string& query, std::uint64_t limit,
                    const OutOfTime& out_of_time) {
  const auto start = Clock::now();
  const Query prepared = prepare_query(query);
  HitBuffer best(limit);
  const Walk done = walk(root, prepared, best, out_of_time);

  SearchResult result;
  result.truncated = done.truncated;
  // The budget covers the whole call: with a large limit there may be
  // millions of hits to read, so the best ones are read first and the rest
  // dropped once the time is up, as a walk cut short drops its folders.
  std::vector<Hit> hits = best.take();
  result.hits.reserve(hits.size());
  for (const Hit& hit : hits) {
    if (result.hits.size() % kHitsPerTimeCheck == 0 && !result.hits.empty() && out_of_time()) {
      result.truncated = true;
      break;
    }
    result.hits.push_back(entry_of(hit));
  }
  result.scanned = done.scanned;
  result.ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  return result;
}

void write_json(text::JsonWriter& out, const SearchResult& result) {
  out.open_object();
  out.key("hits");
  write_json(out, result.hits);
  out.key("scanned").number(result.scanned);
  out.key("ms").number(result.ms);
  out.key("truncated").boolean(result.truncated);
  out.close_object();
}

}  // namespace quarn::search

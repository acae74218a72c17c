// search: the walk, the budget check before each folder, and the reply with
// each surviving hit's size and time read once the walk is over, within the
// same budget.
#include "core/search/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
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
// Threads that share one walk.
constexpr std::size_t kMaxThreads = 4;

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

using Turns = std::vector<std::uint32_t>;

struct Folder {
  std::string path;
  std::shared_ptr<const Turns> turns;  // from the root (see WalkPlace)
};

// The folders waiting to be read, shared by the threads of one walk. Each
// thread keeps its own stack and hands over the folder it would read last
// whenever another thread has none; the walk ends when every thread waits
// with nothing left to hand over, or when the time is up.
class Folders {
 public:
  Folders(std::size_t threads, const OutOfTime& out_of_time) : threads_(threads), out_of_time_(out_of_time) {}

  // The next folder to read, or nothing once the walk is over.
  std::optional<Folder> take() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    hungry_.store(true, std::memory_order_relaxed);
    while (folders_.empty() && !over_) {
      if (waiting_ == threads_) {
        over_ = true;
        ready_.notify_all();
        break;
      }
      ready_.wait(lock);
    }
    --waiting_;
    if (over_) return std::nullopt;
    Folder next = std::move(folders_.back());
    folders_.pop_back();
    hungry_.store(waiting_ > 0 && folders_.empty(), std::memory_order_relaxed);
    return next;
  }

  void give(Folder folder) {
    {
      std::lock_guard lock(mutex_);
      folders_.push_back(std::move(folder));
      hungry_.store(false, std::memory_order_relaxed);
    }
    ready_.notify_one();
  }

  // Whether a thread is waiting for work.
  bool hungry() const { return hungry_.load(std::memory_order_relaxed); }

  // Asked before each folder is read, by one thread at a time; once the
  // answer is yes the walk is over for every thread.
  bool out_of_time() {
    std::lock_guard lock(mutex_);
    if (!over_ && out_of_time_()) {
      over_ = true;
      timed_out_ = true;
      ready_.notify_all();
    }
    return timed_out_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Folder> folders_;
  std::atomic<bool> hungry_{false};
  std::size_t waiting_ = 0;
  const std::size_t threads_;
  bool over_ = false;
  bool timed_out_ = false;
  const OutOfTime& out_of_time_;
};

// One thread's share of the walk, depth first: the most recently found
// folder is read next. Links are never directories here, so they are never
// followed and cycles cannot trap us.
Walk walk_part(Folders& shared, const Query& query, HitBuffer& best) {
  Walk done;
  std::deque<Folder> mine;
  std::vector<std::string> found;
  std::string lowered, extension;
  Folder folder;
  std::uint32_t index = 0;
  auto visit = [&](std::string_view name, platform::FileType type) {
    ++done.scanned;
    const std::uint32_t at = index++;
    const bool is_dir = type == platform::FileType::directory;
    if (is_dir && !is_skipped(name)) found.emplace_back(name);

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
    if (!best.wants(score, *folder.turns, at)) return;
    best.add(Hit{score, is_dir, platform::join(folder.path, name), text::lossy_utf8(name), {folder.turns, at}});
  };
  for (;;) {
    if (mine.empty()) {
      auto given = shared.take();
      if (!given) break;
      mine.push_back(std::move(*given));
    }
    folder = std::move(mine.back());
    mine.pop_back();
    if (shared.out_of_time()) {
      done.truncated = true;
      break;
    }
    index = 0;
    found.clear();
    // A folder gone or closed to this user is skipped, as it is not there
    // for them. Any other failure (a path longer than the system takes, no
    // descriptor to spare) leaves part of the tree unread: the reply says so.
    if (auto scanned = platform::scan_folder(folder.path, visit);
        !scanned && !platform::is_out_of_reach(scanned.error())) {
      done.truncated = true;
    }
    // Pushed in listing order, so the last listed is read first.
    const auto count = static_cast<std::uint32_t>(found.size());
    for (std::uint32_t i = 0; i < count; ++i) {
      auto turns = std::make_shared<Turns>(*folder.turns);
      turns->push_back(count - 1 - i);
      mine.push_back(Folder{platform::join(folder.path, found[i]), std::move(turns)});
    }
    while (mine.size() > 1 && shared.hungry()) {
      shared.give(std::move(mine.front()));
      mine.pop_front();
    }
  }
  return done;
}

// The walk shared out over the cores (reading folders is mostly the
// system's work, which two threads do in little more than half the time).
// Each thread keeps its own best hits; they are merged at the end.
Walk walk(const std::string& root, const Query& query, HitBuffer& best, const OutOfTime& out_of_time) {
  const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  Folders shared(threads, out_of_time);
  shared.give(Folder{root, std::make_shared<Turns>()});
  std::vector<HitBuffer> bests(threads, best);
  std::vector<Walk> parts(threads);
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) {
    helpers.emplace_back([&, t] { parts[t] = walk_part(shared, query, bests[t]); });
  }
  parts[0] = walk_part(shared, query, bests[0]);
  for (auto& helper : helpers) helper.join();
  Walk done;
  for (std::size_t t = 0; t < threads; ++t) {
    done.scanned += parts[t].scanned;
    done.truncated = done.truncated || parts[t].truncated;
    best.add_all(std::move(bests[t]));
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

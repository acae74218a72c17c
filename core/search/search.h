// Tree search behind `search`: a depth-first walk under a folder that skips
// bulky tool folders, scores every name against the query, keeps the best
// hits in a bounded buffer and stops when its time budget is spent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/fs/entry.h"
#include "core/text/json.h"

namespace quarn::search {

struct SearchResult {
  std::vector<fs::Entry> hits;  // the best first
  std::uint64_t scanned = 0;    // directory entries examined
  std::uint64_t ms = 0;         // from the start of the call to the end of the search
  bool truncated = false;       // the budget ran out before the whole tree was walked and its hits read
};

// The command: the best `limit` hits, the entries examined, the time taken,
// and whether the 4000 ms budget ended the walk early. The walk stops 400 ms
// before the budget is spent, so that reading its hits fits in the budget.
SearchResult search(const std::string& root, const std::string& query, std::uint64_t limit);

// The same with the budget given as a question asked once before each folder
// is read, and after each 256 hits whose size and time are read once the
// walk is over; a true answer ends the walk, or drops the hits not yet
// read, and the result is truncated.
using OutOfTime = std::function<bool()>;
SearchResult search(const std::string& root, const std::string& query, std::uint64_t limit,
                    const OutOfTime& out_of_time);

// {"hits": [Entry...], "scanned", "ms", "truncated"}
void write_json(text::JsonWriter& out, const SearchResult& result);

}  // namespace quarn::search

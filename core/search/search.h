// Tree search behind `search`: a depth-first walk under a folder that skips
// bulky tool folders, scores every name against the query, keeps the best
// hits in a bounded buffer and stops when its time budget is spent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/commands/reply.h"

namespace quarn::search {

// The command: the best `limit` hits, the entries examined, the time taken,
// and whether the 4000 ms budget ended the walk early.
Reply search(const std::string& root, const std::string& query, std::uint64_t limit);

// The same with the budget given as a question asked once before each folder
// is read; a true answer ends the walk as truncated.
using OutOfTime = std::function<bool()>;
Reply search(const std::string& root, const std::string& query, std::uint64_t limit, const OutOfTime& out_of_time);

}  // namespace quarn::search

// The best hits of a search so far, in a buffer that never holds more than
// 20 x limit + 1 of them: when it overflows it is sorted (by score, then by
// where the walk met each hit) and cut back to `limit`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarn::search {

// Where a depth-first walk by one thread meets an entry, so that walks
// shared out over several threads still rank equal scores the same way:
// the turns from the root to the entry's folder (at each folder, the how
// manieth of its sub-folders it is in reading order, the last listed read
// first) and the entry's place in its folder's listing. A folder's own
// entries come before everything below it.
struct WalkPlace {
  std::shared_ptr<const std::vector<std::uint32_t>> turns;  // never null
  std::uint32_t index = 0;
};

// True when the walk meets `a` before `b`.
bool operator<(const WalkPlace& a, const WalkPlace& b);
bool met_before(const std::vector<std::uint32_t>& a_turns, std::uint32_t a_index,
                const std::vector<std::uint32_t>& b_turns, std::uint32_t b_index);

struct Hit {
  std::int32_t score = 0;
  bool is_dir = false;
  std::string path;  // as the walk joined it, bytes as stored
  std::string name;  // as text
  WalkPlace place;
};

class HitBuffer {
 public:
  explicit HitBuffer(std::uint64_t limit);

  // False when a hit of this score met at this place can no longer be among
  // the best: once `limit` hits are kept, a later one must beat the lowest
  // of them, on equal scores by being met earlier. Lets the walk skip
  // building it.
  bool wants(std::int32_t score, const std::vector<std::uint32_t>& turns, std::uint32_t index) const;
  void add(Hit hit);
  // Adds every hit another buffer kept (the part of the walk it saw).
  void add_all(HitBuffer&& other);
  // The best `limit` hits, highest score first, equal scores in walk order.
  std::vector<Hit> take();

 private:
  void cut_back();

  std::uint64_t limit_;
  std::uint64_t bound_;
  std::optional<Hit> floor_;  // the lowest kept hit once `limit` hits are kept (its score and place)
  std::vector<Hit> hits_;
};

}  // namespace quarn::search

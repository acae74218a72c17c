// The best hits of a search so far, in a buffer that never holds more than
// 20 x limit + 1 of them: when it overflows it is sorted by score (stable, so
// equal scores keep the order the walk found them) and cut back to `limit`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarn::search {

struct Hit {
  std::int32_t score = 0;
  bool is_dir = false;
  std::string path;  // as the walk joined it, bytes as stored
  std::string name;  // as text
};

class HitBuffer {
 public:
  explicit HitBuffer(std::uint64_t limit);

  // False when a hit of this score can no longer be among the best: once
  // `limit` hits are kept, a later hit must beat the lowest of them, since on
  // equal scores the earlier one stays ahead. Lets the walk skip building it.
  bool wants(std::int32_t score) const;
  void add(Hit hit);
  // The best `limit` hits, highest score first.
  std::vector<Hit> take();

 private:
  void cut_back();

  std::uint64_t limit_;
  std::uint64_t bound_;
  std::optional<std::int32_t> floor_;  // lowest kept score once `limit` hits are kept
  std::vector<Hit> hits_;
};

}  // namespace quarn::search

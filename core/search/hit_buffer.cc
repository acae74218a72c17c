// The bounded hit buffer: a stable sort by score and a cut back to `limit`
// whenever it holds more than 20 x limit hits.
#include "core/search/hit_buffer.h"

#include <algorithm>
#include <limits>

namespace quarn::search {

constexpr std::uint64_t kBoundFactor = 20;

HitBuffer::HitBuffer(std::uint64_t limit)
    : limit_(limit),
      bound_(limit > std::numeric_limits<std::uint64_t>::max() / kBoundFactor
                 ? std::numeric_limits<std::uint64_t>::max()
                 : limit * kBoundFactor) {}

bool HitBuffer::wants(std::int32_t score) const { return limit_ > 0 && (!floor_ || score > *floor_); }

void HitBuffer::add(Hit hit) {
  hits_.push_back(std::move(hit));
  if (hits_.size() > bound_) cut_back();
}

std::vector<Hit> HitBuffer::take() {
  cut_back();
  return std::move(hits_);
}

void HitBuffer::cut_back() {
  std::stable_sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.score > b.score; });
  if (hits_.size() > limit_) hits_.resize(limit_);
  if (limit_ > 0 && hits_.size() == limit_) floor_ = hits_.back().score;
}

}  // namespace quarn::search

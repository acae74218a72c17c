// The bounded hit buffer: a sort by score and walk place, and a cut back to
// `limit` whenever it holds more than 20 x limit hits.
#include "core/search/hit_buffer.h"

#include <algorithm>
#include <limits>

namespace quarn::search {

// The buffer may grow to 20 x limit hits before it is sorted and cut, so each sort handles at most
// 20 x limit + 1 hits and keeps `limit` of them.
constexpr std::uint64_t kBoundFactor = 20;

// Different turns compare lexicographically, so a folder's prefix wins: turns {0} come before
// {0,2}, and a folder's own entries precede those below it; the index only decides between entries
// of one folder.
bool met_before(const std::vector<std::uint32_t>& a_turns, std::uint32_t a_index,
                const std::vector<std::uint32_t>& b_turns, std::uint32_t b_index) {
  if (a_turns != b_turns) {
    return std::lexicographical_compare(a_turns.begin(), a_turns.end(), b_turns.begin(), b_turns.end());
  }
  return a_index < b_index;
}

bool operator<(const WalkPlace& a, const WalkPlace& b) { return met_before(*a.turns, a.index, *b.turns, b.index); }

namespace {

// Higher score first; on equal scores, the hit met earlier in the walk.
bool better(const Hit& a, const Hit& b) { return a.score != b.score ? a.score > b.score : a.place < b.place; }

}  // namespace

// The bound saturates at the largest uint64 when limit x 20 would overflow, so a huge limit never
// triggers a cut before take.
HitBuffer::HitBuffer(std::uint64_t limit)
    : limit_(limit),
      bound_(limit > std::numeric_limits<std::uint64_t>::max() / kBoundFactor
                 ? std::numeric_limits<std::uint64_t>::max()
                 : limit * kBoundFactor) {}

bool HitBuffer::wants(std::int32_t score, const std::vector<std::uint32_t>& turns, std::uint32_t index) const {
  if (limit_ == 0) return false;
  // No floor until a cut has kept exactly `limit` hits, so until then every hit is wanted.
  if (!floor_) return true;
  if (score != floor_->score) return score > floor_->score;
  // A hit at exactly the floor's place is not wanted.
  return met_before(turns, index, *floor_->place.turns, floor_->place.index);
}

void HitBuffer::add(Hit hit) {
  hits_.push_back(std::move(hit));
  if (hits_.size() > bound_) cut_back();
}

void HitBuffer::add_all(HitBuffer&& other) {
  for (Hit& hit : other.hits_) add(std::move(hit));
  // The moved-from hits are cleared so the other buffer is left empty, not holding hollow strings.
  other.hits_.clear();
}

std::vector<Hit> HitBuffer::take() {
  // Cut even below the bound, because the result must come out sorted.
  cut_back();
  return std::move(hits_);
}

void HitBuffer::cut_back() {
  std::sort(hits_.begin(), hits_.end(), better);
  if (hits_.size() > limit_) hits_.resize(limit_);
  // Only score and place are kept in the floor; later cuts keep only hits at least as good, so the
  // floor never drops.
  if (limit_ > 0 && hits_.size() == limit_) floor_ = Hit{hits_.back().score, false, {}, {}, hits_.back().place};
}

}  // namespace quarn::search

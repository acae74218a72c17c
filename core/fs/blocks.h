// Long lists worked on in blocks shared out over the cores: a listing's
// metadata queries and project detection, and the JSON text of its entries.
// Each block is one piece of work that touches only its own part of the
// output, so the order of the list stands whatever thread did which block.
#pragma once

#include <cstddef>
#include <functional>

namespace quarn::fs {

// Items per block: small enough to balance the threads, large enough that
// taking the next block costs nothing by comparison.
inline constexpr std::size_t kBlock = 512;

// Runs `work(block, begin, end)` once for each block of [0, count), on up to
// four threads (this one among them); returns when every block is done.
void for_each_block(std::size_t count,
                    const std::function<void(std::size_t block, std::size_t begin, std::size_t end)>& work);

// How many blocks `count` items make.
inline std::size_t block_count(std::size_t count) { return (count + kBlock - 1) / kBlock; }

}  // namespace quarn::fs

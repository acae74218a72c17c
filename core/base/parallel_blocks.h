// Work shared out in blocks over the cores, for walkers that have read a
// folder's names in one pass and now do per-entry work (a metadata query
// each, a detector, the JSON text). Each block is numbered, so a caller
// that writes one piece of output per block keeps the order it read.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace quarn {

using BlockWork = std::function<void(std::size_t block, std::size_t begin, std::size_t end)>;

// How many blocks of `block_size` cover `count` items.
inline std::size_t block_count(std::size_t count, std::size_t block_size) {
  return (count + block_size - 1) / block_size;
}

// Runs `work(block, begin, end)` for each block of [0, count) on up to
// `max_threads` threads (and no more than two per core), this one among
// them. Blocks are taken in order as threads come free; returns when every
// block is done.
inline void for_each_block(std::size_t count, std::size_t block_size, std::size_t max_threads, const BlockWork& work) {
  const std::size_t blocks = block_count(count, block_size);
  std::atomic<std::size_t> next{0};
  auto take_blocks = [&] {
    for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
      work(b, b * block_size, std::min(count, (b + 1) * block_size));
    }
  };
  const std::size_t threads =
      std::min<std::size_t>({blocks, max_threads, std::max(1u, std::thread::hardware_concurrency()) * 2});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(take_blocks);
  take_blocks();
  for (auto& helper : helpers) helper.join();
}

}  // namespace quarn

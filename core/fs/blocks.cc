/*
 * Splits a count into kBlock-sized ranges, which the calling thread and up to three helper threads
 * take from an atomic counter.
 */
#include "core/fs/blocks.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace quarn::fs {

constexpr std::size_t kMaxThreads = 4;

void for_each_block(std::size_t count,
                    const std::function<void(std::size_t block, std::size_t begin, std::size_t end)>& work) {
  const std::size_t blocks = block_count(count);
  std::atomic<std::size_t> next{0};
  auto take_blocks = [&] {
    for (std::size_t b; (b = next.fetch_add(1)) < blocks;) work(b, b * kBlock, std::min(count, (b + 1) * kBlock));
  };
  // With 1300 items there are 3 blocks, so 3 threads take [0,512), [512,1024) and [1024,1300);
  // zero items start no helper.
  const std::size_t threads =
      std::min<std::size_t>({blocks, kMaxThreads, std::max(1u, std::thread::hardware_concurrency()) * 2});
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(take_blocks);
  take_blocks();
  for (auto& helper : helpers) helper.join();
}

}  // namespace quarn::fs

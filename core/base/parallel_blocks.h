// Work shared out in blocks over the cores, for walkers that read a
// folder's names in one pass and do per-entry work (a metadata query each,
// a detector, the JSON text). Each block keeps its number, so a caller that
// writes one piece of output per block keeps the order it read.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quarn {

// Reads items with `read` (false once there are no more) on this thread,
// handing each full block of `block_size` to up to `max_threads - 1` helper
// threads (no more than two per core) as soon as it is read, then helps
// with the blocks left. A large folder's names take a while to read: this
// way its first blocks are worked on meanwhile, and a folder of one block
// starts no thread at all. `work(items, out)` runs once per block; the
// outputs come back in reading order.
template <class Item, class Out>
std::vector<Out> map_blocks_as_read(const std::function<bool(Item&)>& read, std::size_t block_size,
                                    std::size_t max_threads,
                                    const std::function<void(std::vector<Item>& items, Out& out)>& work) {
  struct Job {
    std::vector<Item> items;
    Out out{};
  };
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Job> jobs;  // elements keep their addresses as more are added
  std::size_t taken = 0;
  bool ended = false;

  // The next job not yet taken; with `wait`, waits for one while reading goes on.
  auto take = [&](bool wait) -> Job* {
    std::unique_lock lock(mutex);
    if (wait) ready.wait(lock, [&] { return taken < jobs.size() || ended; });
    return taken < jobs.size() ? &jobs[taken++] : nullptr;
  };
  auto help = [&] {
    while (Job* job = take(true)) work(job->items, job->out);
  };

  const std::size_t most_helpers =
      std::min<std::size_t>(max_threads, std::max(1u, std::thread::hardware_concurrency()) * 2) - 1;
  std::vector<std::thread> helpers;
  auto hand_over = [&](std::vector<Item>&& items) {
    {
      std::lock_guard lock(mutex);
      jobs.push_back(Job{std::move(items)});
    }
    ready.notify_one();
    if (helpers.size() < most_helpers) helpers.emplace_back(help);
  };

  std::vector<Item> block;
  Item item;
  while (read(item)) {
    block.push_back(std::move(item));
    if (block.size() == block_size) {
      hand_over(std::move(block));
      block = {};
      block.reserve(block_size);
    }
  }
  {
    std::lock_guard lock(mutex);
    if (!block.empty()) jobs.push_back(Job{std::move(block)});
    ended = true;
  }
  ready.notify_all();
  help();
  for (auto& helper : helpers) helper.join();

  std::vector<Out> outs;
  outs.reserve(jobs.size());
  for (Job& job : jobs) outs.push_back(std::move(job.out));
  return outs;
}

}  // namespace quarn

#include "core/commands/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quarn {
namespace {

// Threads that had no work for this long end; a busy session keeps its threads.
constexpr auto kIdleLifetime = std::chrono::seconds(10);

struct Pool {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  std::size_t idle = 0;

  void submit(std::function<void()> job) {
    std::unique_lock lock(mutex);
    jobs.push_back(std::move(job));
    if (idle >= jobs.size()) {
      wake.notify_one();
      return;
    }
    lock.unlock();
    // Detached: the process may end while a long body still runs (closing the
    // window must never wait for a folder walk).
    std::thread([this] { serve(); }).detach();
  }

  void serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      while (jobs.empty()) {
        ++idle;
        bool woke = wake.wait_for(lock, kIdleLifetime, [this] { return !jobs.empty(); });
        --idle;
        if (!woke) return;
      }
      auto job = std::move(jobs.front());
      jobs.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // release captures before waiting again
      lock.lock();
    }
  }
};

// Never destroyed: detached threads may still be using it at exit.
Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

std::atomic<std::uint64_t> task_counter{0};

}  // namespace

std::uint64_t next_task_id() { return ++task_counter; }

void run_on_worker(std::function<void()> job) { pool().submit(std::move(job)); }

}  // namespace quarn

// The blocking worker pool: every job gets a thread of its own at once (an
// idle one when there is one, a new one otherwise), with no queue and no
// limit per command, so a slow folder never delays a fast one.
#pragma once

#include <cstdint>
#include <functional>

namespace quarn {

// Numbers the tasks, as the failure text names them ("task N panicked").
std::uint64_t next_task_id();

// Starts `job` on a pool thread. Idle threads end after a while of no work.
void run_on_worker(std::function<void()> job);

}  // namespace quarn

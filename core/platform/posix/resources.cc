// POSIX: RLIMIT_NOFILE, soft up to hard. An unlimited hard limit is not a
// number the kernel takes for open files; its own ceiling (nr_open) is. The
// limit found at start is kept for the programs we start: many of them use
// select(), which cannot watch a descriptor above 1023, and rely on the
// usual soft limit of 1024 to never be given one.
#include <sys/resource.h>

#include <atomic>
#include <fstream>

#include "core/platform/posix/spawn.h"
#include "core/platform/resources.h"

namespace quarn::platform {
namespace {

std::atomic<unsigned long long> started_with{0};

}  // namespace

void raise_open_file_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  const rlim_t before = limit.rlim_cur;
  rlim_t wanted = limit.rlim_max;
  if (wanted == RLIM_INFINITY) {
    std::ifstream ceiling("/proc/sys/fs/nr_open");
    unsigned long nr_open = 0;
    if (!(ceiling >> nr_open) || nr_open <= limit.rlim_cur) return;
    wanted = nr_open;
  }
  limit.rlim_cur = wanted;
  if (setrlimit(RLIMIT_NOFILE, &limit) == 0) started_with = before;
}

namespace posix {

bool open_file_limit_for_children(struct rlimit& limit) {
  const unsigned long long started = started_with;
  if (started == 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= started) return false;
  limit.rlim_cur = static_cast<rlim_t>(started);
  return true;
}

}  // namespace posix
}  // namespace quarn::platform

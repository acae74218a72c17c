// POSIX: RLIMIT_NOFILE, soft up to hard. An unlimited hard limit is not a
// number the kernel takes for open files; its own ceiling (nr_open) is.
#include <sys/resource.h>

#include <fstream>

#include "core/platform/resources.h"

namespace quarn::platform {

void raise_open_file_limit() {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  rlim_t wanted = limit.rlim_max;
  if (wanted == RLIM_INFINITY) {
    std::ifstream ceiling("/proc/sys/fs/nr_open");
    unsigned long nr_open = 0;
    if (!(ceiling >> nr_open) || nr_open <= limit.rlim_cur) return;
    wanted = nr_open;
  }
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace quarn::platform

// POSIX: open with O_NONBLOCK so that a FIFO or device cannot stall the
// caller, check what was opened with fstat, then one read(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/posix/unique_fd.h"
#include "core/platform/read_once.h"

namespace quarn::platform {

Result<FileStart> read_once(const std::string& path, std::size_t limit) {
  posix::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.ok()) return last_error();

  struct stat st;
  if (fstat(file.get(), &st) != 0) return last_error();
  FileStart start;
  // A folder goes on to the read, which fails with the system's "Is a
  // directory"; everything else that is not a regular file stays unread.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    start.special = true;
    return start;
  }

  start.bytes.assign(limit, '\0');
  ssize_t n;
  do {
    n = ::read(file.get(), start.bytes.data(), limit);
  } while (n < 0 && errno == EINTR);  // interrupted before any byte: still the one request
  if (n < 0) return last_error();
  start.bytes.resize(static_cast<std::size_t>(n));
  return start;
}

}  // namespace quarn::platform

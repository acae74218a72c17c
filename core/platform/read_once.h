// The start of a file in one read request, for previews. Opening never waits
// (a FIFO without a writer, a terminal, a device), and only a regular file is
// ever read: anything else answers `special` without a byte read. A folder
// fails with the system's own text for it, at the open or at the read,
// wherever the system refuses it.
#pragma once

#include <cstddef>
#include <string>

#include "core/platform/error.h"

namespace quarn::platform {

struct FileStart {
  bool special = false;  // a FIFO, socket or device: nothing was read
  std::string bytes;     // what the single read returned (at most the limit)
};

// Opens `path` for reading (links followed), issues exactly one read of up
// to `limit` bytes into a zero-filled buffer, and closes it again.
Result<FileStart> read_once(const std::string& path, std::size_t limit);

}  // namespace quarn::platform

// Reading files to their end where someone else decides what the path names
// (a user's configuration, a path sent by a page). Opening never waits (a
// FIFO without a writer, a terminal), and only a regular file is ever read:
// a device such as /dev/zero would never end and a FIFO could never answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/platform/error.h"

namespace quarn::platform {

class RegularFile {
 public:
  ~RegularFile();
  RegularFile(RegularFile&&) noexcept;
  RegularFile& operator=(RegularFile&&) = delete;
  RegularFile(const RegularFile&) = delete;

  // Opens `path` for reading (links followed). A folder fails with the
  // system's own text for it ("Is a directory"); a FIFO, socket or device
  // with its text for an invalid argument ("Invalid argument", "The
  // parameter is incorrect."), nothing read from it.
  static Result<RegularFile> open(const std::string& path);

  // The size when it was opened.
  std::uint64_t size() const;

  // Up to `length` bytes from `offset`; 0 at the end.
  Result<std::size_t> read_at(std::uint64_t offset, char* into, std::size_t length) const;

  struct Impl;  // the system's handle; opaque outside the platform files

 private:
  explicit RegularFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The whole of the regular file at `path` when it holds at most `cap` bytes;
// a larger one (also one that grows past the cap while it is read) fails
// with the system's "File too large".
Result<std::string> read_whole_file(const std::string& path, std::size_t cap);

}  // namespace quarn::platform

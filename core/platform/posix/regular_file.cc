// POSIX: open with O_NONBLOCK so that a FIFO or device cannot stall the
// caller, check what was opened with fstat, then make the reads blocking
// again (a regular file never waits, but the flag must not leak into a
// file system that honours it).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/posix/unique_fd.h"
#include "core/platform/regular_file.h"

namespace quarn::platform {

struct RegularFile::Impl {
  posix::UniqueFd fd;
  std::uint64_t size = 0;
};

RegularFile::RegularFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegularFile::RegularFile(RegularFile&&) noexcept = default;
RegularFile::~RegularFile() = default;

Result<RegularFile> RegularFile::open(const std::string& path) {
  posix::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok()) return last_error();
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return OsError{EISDIR};
  if (!S_ISREG(st.st_mode)) return OsError{EINVAL};
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return last_error();
  auto impl = std::make_unique<Impl>();
  impl->fd = std::move(fd);
  impl->size = static_cast<std::uint64_t>(st.st_size);
  return RegularFile(std::move(impl));
}

std::uint64_t RegularFile::size() const { return impl_->size; }

Result<std::size_t> RegularFile::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  for (;;) {
    ssize_t n = ::pread(impl_->fd.get(), into, length, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return last_error();
  }
}

Result<std::string> read_whole_file(const std::string& path, std::size_t cap) {
  auto file = RegularFile::open(path);
  if (!file) return file.error();
  if (file->size() > cap) return OsError{EFBIG};
  // One byte more than the cap tells a file that grew past it.
  std::string content(cap + 1 < 65536 ? cap + 1 : 65536, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) {
      if (content.size() > cap) return OsError{EFBIG};
      content.resize(content.size() * 2 > cap + 1 ? cap + 1 : content.size() * 2);
    }
    auto n = file->read_at(filled, content.data() + filled, content.size() - filled);
    if (!n) return n.error();
    if (*n == 0) break;
    filled += *n;
  }
  if (filled > cap) return OsError{EFBIG};
  content.resize(filled);
  return content;
}

}  // namespace quarn::platform

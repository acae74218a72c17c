// POSIX (Linux): folders through openat and getdents64 into a buffer of the
// handle's own, metadata through statx (for the birth time where the file
// system keeps one). Against an opendir stream this saves the checks it
// makes of every folder it opens (an fstat and two fcntl), which the project
// detector pays for each sub-folder of a listing, and reads a large folder
// in far fewer requests.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/platform/dir.h"
#include "core/platform/posix/file_type.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform {

// A folder's first read fits a few hundred names, which most folders hold
// in all; one that fills it is large, and later reads take many times more.
constexpr size_t kFirstRead = 16 * 1024;
constexpr size_t kLargeRead = 256 * 1024;

struct Dir::Impl {
  posix::UniqueFd fd;
  std::unique_ptr<char[]> buffer;
  size_t capacity = 0;
  size_t at = 0;    // the next record in the buffer
  size_t held = 0;  // bytes the last read gave
  bool ended = false;
  bool failed = false;
};

namespace {

Result<Metadata> stat_at(int dirfd, const char* name, int flags) {
  struct statx stx;
  if (statx(dirfd, name, flags | AT_NO_AUTOMOUNT,
            STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_INO, &stx) != 0) {
    return last_error();
  }
  Metadata m;
  m.type = posix::type_of_mode(stx.stx_mode);
  m.mode = stx.stx_mode & 07777;
  m.size = stx.stx_size;
  m.modified = {stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec};
  if (stx.stx_mask & STATX_BTIME) m.created = {stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec};
  m.device = (static_cast<std::uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
  m.inode = stx.stx_ino;
  return m;
}

Result<Dir::Impl*> open_stream(posix::UniqueFd fd) {
  if (!fd.ok()) return last_error();
  auto* impl = new Dir::Impl;
  impl->fd = std::move(fd);
  return impl;
}

}  // namespace

Dir::Dir(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dir::Dir(Dir&&) noexcept = default;
Dir::~Dir() = default;

Result<Dir> Dir::open(const std::string& path) {
  auto impl = open_stream(posix::UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
  if (!impl) return impl.error();
  return Dir(std::unique_ptr<Impl>(*impl));
}

Result<Dir> Dir::open_child(std::string_view name) const {
  std::string child(name);
  auto impl = open_stream(
      posix::UniqueFd(::openat(impl_->fd.get(), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
  if (!impl) return impl.error();
  return Dir(std::unique_ptr<Impl>(*impl));
}

bool Dir::next(DirEntry& entry) {
  Impl& d = *impl_;
  for (;;) {
    if (d.at >= d.held) {
      if (d.ended) return false;
      if (d.capacity == 0 || (d.held > d.capacity / 2 && d.capacity < kLargeRead)) {
        d.capacity = d.capacity == 0 ? kFirstRead : kLargeRead;
        d.buffer.reset(new char[d.capacity]);
      }
      ssize_t got;
      do {
        got = getdents64(d.fd.get(), d.buffer.get(), d.capacity);
      } while (got < 0 && errno == EINTR);
      d.at = 0;
      d.held = got > 0 ? static_cast<size_t>(got) : 0;
      if (got <= 0) {
        d.ended = true;
        d.failed = got < 0;
        return false;
      }
    }
    const auto* record = reinterpret_cast<const dirent64*>(d.buffer.get() + d.at);
    d.at += record->d_reclen;
    const char* n = record->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    entry.name.assign(n);
    entry.type = posix::type_of_dirent(record->d_type);
    return true;
  }
}

Result<Metadata> Dir::metadata(std::string_view name, bool follow) const {
  const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
  // A listing asks this once per entry: a name of ordinary length is ended
  // on the stack rather than copied to the heap.
  char on_stack[256];
  if (name.size() < sizeof on_stack) {
    name.copy(on_stack, name.size());
    on_stack[name.size()] = '\0';
    return stat_at(impl_->fd.get(), on_stack, flags);
  }
  return stat_at(impl_->fd.get(), std::string(name).c_str(), flags);
}

Result<std::string> Dir::link_target(std::string_view name) const {
  const std::string child(name);
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(impl_->fd.get(), child.c_str(), target.data(), target.size());
    if (n < 0) return last_error();
    // A full buffer may have cut the text: read again with room to spare.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

bool Dir::failed() const { return impl_->failed; }

bool is_not_found(const OsError& error) { return error.code == ENOENT; }

bool is_out_of_reach(const OsError& error) {
  switch (error.code) {
    case ENOENT:
    case ENOTDIR:
    case EACCES:
    case EPERM:
    case ELOOP: return true;
    default: return false;
  }
}

Result<Metadata> metadata(const std::string& path, bool follow) {
  return stat_at(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

Result<std::string> resolved_path(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return last_error();
  std::string out(real);
  free(real);
  return out;
}

}  // namespace quarn::platform

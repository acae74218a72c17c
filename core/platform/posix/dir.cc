// POSIX: folders through openat/fdopendir/readdir, metadata through statx
// (for the birth time where the file system keeps one).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/platform/dir.h"
#include "core/platform/posix/file_type.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform {

struct Dir::Impl {
  DIR* stream = nullptr;
  bool failed = false;
  ~Impl() {
    if (stream) closedir(stream);
  }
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
  DIR* stream = fdopendir(fd.get());
  if (!stream) return last_error();
  fd.release();  // the stream owns it now
  auto* impl = new Dir::Impl;
  impl->stream = stream;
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
      posix::UniqueFd(::openat(dirfd(impl_->stream), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)));
  if (!impl) return impl.error();
  return Dir(std::unique_ptr<Impl>(*impl));
}

bool Dir::next(DirEntry& entry) {
  for (;;) {
    errno = 0;
    const dirent* d = readdir(impl_->stream);
    if (!d) {
      impl_->failed = errno != 0;
      return false;
    }
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    entry.name.assign(n);
    entry.type = posix::type_of_dirent(d->d_type);
    return true;
  }
}

Result<Metadata> Dir::metadata(std::string_view name, bool follow) const {
  std::string child(name);
  return stat_at(dirfd(impl_->stream), child.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW);
}

Result<std::string> Dir::link_target(std::string_view name) const {
  const std::string child(name);
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = readlinkat(dirfd(impl_->stream), child.c_str(), target.data(), target.size());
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

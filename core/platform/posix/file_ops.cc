// POSIX: exclusive creation (O_EXCL, mkdirat, symlinkat, mknodat), renames
// through renameat2 with RENAME_NOREPLACE, and tree walks through openat and
// unlinkat relative to the open parent, never following links.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/platform/file_ops.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform {

namespace {

// Modes carried over to a copy: permissions and the sticky bit. Set-user
// and set-group bits would hand the copier's identity to the copy.
constexpr mode_t kKeptModeBits = 01777;

using posix::UniqueFd;

// A written file's close: the last chance to hear that its data was lost.
Status close_checked(UniqueFd& file) {
  if (::close(file.release()) != 0 && errno != EINTR) return last_error();
  return success();
}

Status status_of(int rc) { return rc == 0 ? success() : Status(last_error()); }

// A failed step of a copy; `creating` marks the target's own creation.
struct Failure {
  OsError error;
  bool creating = false;
};
using Outcome = std::optional<Failure>;  // empty: it worked

Failure fail_here() { return Failure{last_error(), false}; }
Failure fail_creating() { return Failure{last_error(), true}; }

// Every name in an open folder, read through a duplicate so the caller's
// descriptor stays open (reopening "." would need search permission, which
// a folder that is only readable lacks). A failed read is an error, not a
// short listing.
Result<std::vector<std::string>> list_names(int dir_fd) {
  UniqueFd fd(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
  if (!fd.ok()) return last_error();
  DIR* stream = ::fdopendir(fd.get());
  if (!stream) return last_error();
  fd.release();  // the stream owns it now
  ::rewinddir(stream);  // the duplicate shares the caller's position
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (!entry) {
      OsError error = last_error();
      ::closedir(stream);
      if (error.code != 0) return error;
      return names;
    }
    const char* n = entry->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    names.emplace_back(n);
  }
}

Result<std::string> read_link(int dir_fd, const char* name, off_t size_hint) {
  std::string target(size_hint > 0 ? static_cast<size_t>(size_hint) + 1 : 256, '\0');
  for (;;) {
    ssize_t n = ::readlinkat(dir_fd, name, target.data(), target.size());
    if (n < 0) return last_error();
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // the link grew since it was measured
  }
}

// Writes all of `size` bytes or says why not; a full disk is an error here,
// never a short file.
Status write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) return OsError{EIO};
    data += n;
    size -= static_cast<size_t>(n);
  }
  return success();
}

Status copy_by_reading(int in, int out) {
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) return success();
    Status written = write_all(out, buffer.data(), static_cast<size_t>(n));
    if (!written) return written;
  }
}

// The contents from `in` to `out`, in the kernel where it can, by reading
// and writing where it cannot (another kind of file system, an old kernel).
Status copy_contents(int in, int out) {
  bool copied_any = false;
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1u << 30, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) {
      // Some files (procfs and the like) report nothing here though they
      // can be read; reading confirms the end either way.
      return copied_any ? success() : copy_by_reading(in, out);
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) {
      return copy_by_reading(in, out);  // both offsets stand where the kernel left them
    }
    return last_error();
  }
}

class Copier {
 public:
  explicit Copier(const CopyOptions& options) : options_(options) {}

  // Copies one item, described by `st` (its own metadata), from `src_dir`
  // to a new name in `dst_dir`.
  Outcome copy(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name) {
    if (S_ISDIR(st.st_mode)) return copy_dir(src_dir, src_name, st, dst_dir, dst_name);
    if (S_ISREG(st.st_mode)) return copy_file(src_dir, src_name, dst_dir, dst_name);
    if (S_ISLNK(st.st_mode)) return copy_link(src_dir, src_name, st, dst_dir, dst_name);
    return copy_special(st, dst_dir, dst_name);
  }

 private:
  Outcome copy_file(int src_dir, const char* src_name, int dst_dir, const char* dst_name) {
    // Not blocking: should a FIFO have taken the file's place since it was
    // listed, opening it must not wait for a writer.
    UniqueFd in(::openat(src_dir, src_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.ok()) return fail_here();
    struct stat st;
    if (::fstat(in.get(), &st) != 0) return fail_here();
    if (!S_ISREG(st.st_mode)) {
      in.reset();
      return copy(src_dir, src_name, st, dst_dir, dst_name);  // a folder or special file now
    }
    int flags = ::fcntl(in.get(), F_GETFL);
    if (flags < 0 || ::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return fail_here();

    UniqueFd out(::openat(dst_dir, dst_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.ok()) return fail_creating();
    Status filled = fill_file(in.get(), out, st);
    if (!filled) {
      ::unlinkat(dst_dir, dst_name, 0);  // a short copy must not pass for the file
      return Failure{filled.error()};
    }
    return std::nullopt;
  }

  Status fill_file(int in, UniqueFd& out, const struct stat& st) {
    Status step = copy_contents(in, out.get());
    if (step) step = status_of(::fchmod(out.get(), st.st_mode & kKeptModeBits));
    if (step) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      step = status_of(::futimens(out.get(), times));
    }
    if (step && options_.durable) step = status_of(::fsync(out.get()));
    if (step) step = close_checked(out);
    return step;
  }

  Outcome copy_dir(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name) {
    // The source is opened and read before the target exists, so a folder
    // that cannot be read leaves nothing behind.
    UniqueFd src(::openat(src_dir, src_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!src.ok()) return fail_here();
    Result<std::vector<std::string>> names = list_names(src.get());
    if (!names) return Failure{names.error()};

    // Owner-writable while it is filled; the source's mode comes last.
    if (::mkdirat(dst_dir, dst_name, 0700) != 0) return fail_creating();
    UniqueFd dst(::openat(dst_dir, dst_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dst.ok()) return fail_here();

    for (const std::string& name : *names) {
      struct stat entry;
      if (::fstatat(src.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (options_.skip_unreadable) continue;
        return fail_here();
      }
      Outcome inner = copy(src.get(), name.c_str(), entry, dst.get(), name.c_str());
      if (inner) return Failure{inner->error};
    }

    if (options_.durable && ::fsync(dst.get()) != 0) return fail_here();
    if (::fchmod(dst.get(), st.st_mode & kKeptModeBits) != 0) return fail_here();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(dst.get(), times) != 0) return fail_here();
    return std::nullopt;
  }

  Outcome copy_link(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name) {
    Result<std::string> target = read_link(src_dir, src_name, st.st_size);
    if (!target) return Failure{target.error()};
    if (::symlinkat(target->c_str(), dst_dir, dst_name) != 0) return fail_creating();
    // A link's own times are kept where the file system can set them; one
    // that cannot still holds the same link.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(dst_dir, dst_name, times, AT_SYMLINK_NOFOLLOW);
    return std::nullopt;
  }

  // A FIFO, socket or device is made anew from its metadata: opening one to
  // read it could wait forever or read a device's contents.
  Outcome copy_special(const struct stat& st, int dst_dir, const char* dst_name) {
    if (::mknodat(dst_dir, dst_name, (st.st_mode & S_IFMT) | 0600, st.st_rdev) != 0) return fail_creating();
    if (::fchmodat(dst_dir, dst_name, st.st_mode & kKeptModeBits, 0) != 0) return fail_here();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(dst_dir, dst_name, times, AT_SYMLINK_NOFOLLOW) != 0) return fail_here();
    return std::nullopt;
  }

  CopyOptions options_;
};

// Removes everything inside the open folder `dir_fd`.
Status empty_dir(int dir_fd) {
  Result<std::vector<std::string>> names = list_names(dir_fd);
  if (!names) return names.error();
  for (const std::string& name : *names) {
    struct stat st;
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
    if (S_ISDIR(st.st_mode)) {
      UniqueFd child(::openat(dir_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.ok()) return last_error();
      Status emptied = empty_dir(child.get());
      if (!emptied) return emptied;
      if (::unlinkat(dir_fd, name.c_str(), AT_REMOVEDIR) != 0) return last_error();
    } else if (::unlinkat(dir_fd, name.c_str(), 0) != 0) {
      return last_error();
    }
  }
  return success();
}

std::uint64_t device_of(const struct stat& st) {
  // The same numbering as Metadata::device.
  return (static_cast<std::uint64_t>(major(st.st_dev)) << 32) | minor(st.st_dev);
}

}  // namespace

bool is_already_exists(const OsError& error) { return error.code == EEXIST; }

bool needs_copy(const OsError& error) { return error.code == EXDEV || error.code == EOPNOTSUPP; }

Status create_dir(const std::string& path) { return status_of(::mkdir(path.c_str(), 0777)); }

Status rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return success();
  if (errno != EINVAL && errno != ENOSYS) return last_error();
  // This file system does not know the flag. A hard link refuses a taken
  // name just as well, but only for what is not a folder; a folder is left
  // to be copied (see needs_copy).
  struct stat st;
  if (::fstatat(AT_FDCWD, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (S_ISDIR(st.st_mode)) return OsError{EOPNOTSUPP};
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return last_error();
  if (::unlinkat(AT_FDCWD, from.c_str(), 0) != 0) {
    OsError error = last_error();
    ::unlinkat(AT_FDCWD, to.c_str(), 0);
    return error;
  }
  return success();
}

CopyResult copy_tree(const std::string& source, const std::string& target, const CopyOptions& options) {
  struct stat st;
  if (::fstatat(AT_FDCWD, source.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return {CopyEnd::failed, last_error()};
  }
  Copier copier(options);
  Outcome outcome = copier.copy(AT_FDCWD, source.c_str(), st, AT_FDCWD, target.c_str());
  if (!outcome) return {CopyEnd::copied, {}};
  if (outcome->creating && is_already_exists(outcome->error)) return {CopyEnd::taken, outcome->error};
  return {CopyEnd::failed, outcome->error};
}

Status remove_tree(const std::string& path) {
  struct stat st;
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  if (!S_ISDIR(st.st_mode)) return status_of(::unlinkat(AT_FDCWD, path.c_str(), 0));
  UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return last_error();
  Status emptied = empty_dir(dir.get());
  if (!emptied) return emptied;
  return status_of(::unlinkat(AT_FDCWD, path.c_str(), AT_REMOVEDIR));
}

bool folder_within(const std::string& folder, std::uint64_t device, std::uint64_t inode) {
  // Climbs from the real folder through ".." to the root; each step is the
  // real parent, whatever links the spelled path went through.
  UniqueFd at(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.ok()) return false;
  struct stat st;
  if (::fstat(at.get(), &st) != 0) return false;
  for (;;) {
    if (device_of(st) == device && st.st_ino == inode) return true;
    UniqueFd up(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat up_st;
    if (!up.ok() || ::fstat(up.get(), &up_st) != 0) return false;
    if (up_st.st_dev == st.st_dev && up_st.st_ino == st.st_ino) return false;  // the root
    at = std::move(up);
    st = up_st;
  }
}

}  // namespace quarn::platform

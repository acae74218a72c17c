// POSIX: exclusive creation (O_EXCL, mkdirat, symlinkat, mknodat), renames
// through renameat2 with RENAME_NOREPLACE, and tree walks through openat and
// unlinkat relative to the open parent, never following links.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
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
  fd.release();         // the stream owns it now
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

// The open folders of a walk, from where it started down to where it is.
// Only the deepest kOpenLevels keep their descriptors; a shallower folder is
// reopened through ".." of the one below it when the walk climbs back to
// it, and must then be the very folder it was (device and inode). Depth
// therefore costs memory for names, never descriptors, and no stack.
class FolderPath {
 public:
  static constexpr std::size_t kOpenLevels = 16;

  void push(UniqueFd fd, const struct stat& st) {
    levels_.push_back({std::move(fd), st.st_dev, st.st_ino});
    if (levels_.size() > kOpenLevels) levels_[levels_.size() - 1 - kOpenLevels].fd.reset();
  }

  int top() const { return levels_.back().fd.get(); }
  bool empty() const { return levels_.empty(); }

  // Leaves the deepest folder; the one above it is open afterwards.
  Status pop() {
    Level left = std::move(levels_.back());
    levels_.pop_back();
    if (levels_.empty() || levels_.back().fd.ok()) return success();
    Level& up = levels_.back();
    UniqueFd fd(::openat(left.fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.ok()) return last_error();
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return last_error();
    // Moved away meanwhile: the walk cannot know where it is any more.
    if (st.st_dev != up.device || st.st_ino != up.inode) return OsError{ENOENT};
    up.fd = std::move(fd);
    return success();
  }

 private:
  struct Level {
    UniqueFd fd;
    dev_t device;
    ino_t inode;
  };
  std::vector<Level> levels_;
};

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

// How much of a file goes in one step, so a stop is heard within a fraction
// of a second even in a big file.
constexpr std::uint64_t kChunk = 8u << 20;

// Counts `n` written bytes; false when the copy was told to stop.
bool keep_going(CopyWatch* watch, std::uint64_t n) {
  if (!watch) return true;
  watch->bytes += n;
  if (watch->pause_per_chunk_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(watch->pause_per_chunk_ms));
  return !watch->cancel.load();
}

// Up to `limit` bytes from the current positions, or to the end of `in`.
Status copy_by_reading(int in, int out, std::uint64_t limit, CopyWatch* watch) {
  std::vector<char> buffer(256 * 1024);
  while (limit > 0) {
    ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(std::min<std::uint64_t>(buffer.size(), limit)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (n == 0) return success();
    Status written = write_all(out, buffer.data(), static_cast<size_t>(n));
    if (!written) return written;
    limit -= static_cast<std::uint64_t>(n);
    if (!keep_going(watch, static_cast<std::uint64_t>(n))) return OsError{ECANCELED};
  }
  return success();
}

// Up to `limit` bytes from `in` to `out` at their current positions, or to
// the end of `in`: in the kernel where it can, by reading and writing where
// it cannot (another kind of file system, an old kernel).
Status copy_contents(int in, int out, std::uint64_t limit, CopyWatch* watch) {
  bool copied_any = false;
  while (limit > 0) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(std::min(limit, kChunk)), 0);
    if (n > 0) {
      copied_any = true;
      limit -= static_cast<std::uint64_t>(n);
      if (!keep_going(watch, static_cast<std::uint64_t>(n))) return OsError{ECANCELED};
      continue;
    }
    if (n == 0) {
      // Some files (procfs and the like) report nothing here though they
      // can be read; reading confirms the end either way.
      return copied_any ? success() : copy_by_reading(in, out, limit, watch);
    }
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) {
      return copy_by_reading(in, out, limit, watch);  // both offsets stand where the kernel left them
    }
    return last_error();
  }
  return success();
}

// Only the data of a file with holes (fewer blocks than its length says):
// the holes stay holes in the copy, so a sparse disk image cannot fill the
// disk. Where the file system cannot tell data from holes, all is copied.
Status copy_file_data(int in, int out, const struct stat& st, CopyWatch* watch) {
  constexpr std::uint64_t kAll = UINT64_MAX;
  const bool sparse =
      st.st_size > 0 && static_cast<std::uint64_t>(st.st_blocks) * 512 < static_cast<std::uint64_t>(st.st_size);
  if (!sparse) return copy_contents(in, out, kAll, watch);
  for (off_t at = 0;;) {
    off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // nothing but a hole from `at` to the end
      if (at == 0 && (errno == EINVAL || errno == EOPNOTSUPP)) return copy_contents(in, out, kAll, watch);
      return last_error();
    }
    off_t hole = ::lseek(in, data, SEEK_HOLE);
    if (hole < 0) return last_error();
    if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0) return last_error();
    if (Status copied = copy_contents(in, out, static_cast<std::uint64_t>(hole - data), watch); !copied) {
      return copied;
    }
    at = hole;
  }
  // A hole at the end is only the length; the copy gets it the same way.
  off_t end = ::lseek(in, 0, SEEK_END);
  if (end < 0) return last_error();
  return status_of(::ftruncate(out, end));
}

class Copier {
 public:
  explicit Copier(const CopyOptions& options) : options_(options) {}

  // Copies one item, described by `st` (its own metadata), from `src_dir`
  // to a new name in `dst_dir`.
  Outcome copy(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name) {
    if (S_ISDIR(st.st_mode)) return copy_dir(src_dir, src_name, st, dst_dir, dst_name);
    if (stopped()) return Failure{OsError{ECANCELED}};
    Outcome made = S_ISREG(st.st_mode)   ? copy_file(src_dir, src_name, dst_dir, dst_name)
                   : S_ISLNK(st.st_mode) ? copy_link(src_dir, src_name, st, dst_dir, dst_name)
                                         : copy_special(st, dst_dir, dst_name);
    if (!made && options_.watch) options_.watch->entries += 1;
    return made;
  }

 private:
  bool stopped() const { return options_.watch && options_.watch->cancel.load(); }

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
    Status step = copy_file_data(in, out.get(), st, options_.watch);
    if (step) step = status_of(::fchmod(out.get(), st.st_mode & kKeptModeBits));
    if (step) {
      const struct timespec times[2] = {st.st_atim, st.st_mtim};
      step = status_of(::futimens(out.get(), times));
    }
    if (step && options_.durable) step = status_of(::fsync(out.get()));
    if (step) step = close_checked(out);
    return step;
  }

  // A folder with everything in it, level by level without recursion: each
  // level holds its source and target folders (see FolderPath), the names
  // still to copy and the source's own metadata for last.
  Outcome copy_dir(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name) {
    FolderPath sources, targets;
    std::vector<Level> levels;
    Outcome outcome = enter(src_dir, src_name, st, dst_dir, dst_name, sources, targets, levels);
    if (outcome) return outcome;
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.next < level.names.size()) {
        const std::string name = level.names[level.next++];  // entering a level moves the levels
        struct stat entry;
        if (::fstatat(sources.top(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
          if (options_.skip_unreadable) continue;
          return fail_here();
        }
        Outcome inner = S_ISDIR(entry.st_mode) ? enter(sources.top(), name.c_str(), entry, targets.top(), name.c_str(),
                                                       sources, targets, levels)
                                               : copy(sources.top(), name.c_str(), entry, targets.top(), name.c_str());
        if (inner) return Failure{inner->error};
        continue;
      }
      // Filled: its mode and times come last, so a read-only folder could
      // be filled. The folder above is made open first, while this one's
      // mode still lets ".." be looked up.
      const struct stat own = level.st;
      UniqueFd target(::fcntl(targets.top(), F_DUPFD_CLOEXEC, 0));
      if (!target.ok()) return fail_here();
      levels.pop_back();
      if (Status up = sources.pop(); !up) return Failure{up.error()};
      if (Status up = targets.pop(); !up) return Failure{up.error()};
      if (options_.durable && ::fsync(target.get()) != 0) return fail_here();
      if (::fchmod(target.get(), own.st_mode & kKeptModeBits) != 0) return fail_here();
      const struct timespec times[2] = {own.st_atim, own.st_mtim};
      if (::futimens(target.get(), times) != 0) return fail_here();
    }
    return std::nullopt;
  }

  struct Level {
    std::vector<std::string> names;
    std::size_t next = 0;
    struct stat st;
  };

  // Starts copying one folder: its source is opened and read before the
  // target exists, so a folder that cannot be read leaves nothing behind.
  Outcome enter(int src_dir, const char* src_name, const struct stat& st, int dst_dir, const char* dst_name,
                FolderPath& sources, FolderPath& targets, std::vector<Level>& levels) {
    UniqueFd src(::openat(src_dir, src_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!src.ok()) return fail_here();
    Result<std::vector<std::string>> names = list_names(src.get());
    if (!names) return Failure{names.error()};

    // Owner-writable while it is filled; the source's mode comes last.
    if (::mkdirat(dst_dir, dst_name, 0700) != 0) return fail_creating();
    UniqueFd dst(::openat(dst_dir, dst_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dst.ok()) return fail_here();
    struct stat dst_st;
    if (::fstat(dst.get(), &dst_st) != 0) return fail_here();

    sources.push(std::move(src), st);
    targets.push(std::move(dst), dst_st);
    levels.push_back({std::move(*names), 0, st});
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

// Removes everything inside the open folder `dir_fd`, level by level
// without recursion (see FolderPath).
Status empty_dir(int dir_fd) {
  struct Level {
    std::vector<std::string> names;
    std::size_t next = 0;
  };
  FolderPath folders;
  std::vector<Level> levels;
  auto enter = [&](UniqueFd fd) -> Status {
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return last_error();
    Result<std::vector<std::string>> names = list_names(fd.get());
    if (!names) return names.error();
    folders.push(std::move(fd), st);
    levels.push_back({std::move(*names), 0});
    return success();
  };
  UniqueFd start(::fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
  if (!start.ok()) return last_error();
  if (Status entered = enter(std::move(start)); !entered) return entered;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.names.size()) {
      levels.pop_back();
      if (Status up = folders.pop(); !up) return up;
      // The emptied folder itself goes from the one above it.
      if (!levels.empty()) {
        const std::string& emptied = levels.back().names[levels.back().next - 1];
        if (::unlinkat(folders.top(), emptied.c_str(), AT_REMOVEDIR) != 0) return last_error();
      }
      continue;
    }
    const std::string name = level.names[level.next++];  // entering a level moves the levels
    struct stat st;
    if (::fstatat(folders.top(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
    if (S_ISDIR(st.st_mode)) {
      UniqueFd child(::openat(folders.top(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.ok()) return last_error();
      if (Status entered = enter(std::move(child)); !entered) return entered;
    } else if (::unlinkat(folders.top(), name.c_str(), 0) != 0) {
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

bool is_cancelled(const OsError& error) { return error.code == ECANCELED; }

Status remove_empty_dir(const std::string& path) { return status_of(::rmdir(path.c_str())); }

bool needs_copy(const OsError& error) { return error.code == EXDEV || error.code == EOPNOTSUPP; }

Status create_dir(const std::string& path) { return status_of(::mkdir(path.c_str(), 0777)); }

// A leading dot is the only hidden mark here; the name carries it.
Status create_hidden_dir(const std::string& path) { return create_dir(path); }

Status create_file(const std::string& path, std::string_view content) {
  posix::UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.ok()) return last_error();
  while (!content.empty()) {
    ssize_t n = ::write(out.get(), content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    content.remove_prefix(static_cast<size_t>(n));
  }
  return success();
}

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

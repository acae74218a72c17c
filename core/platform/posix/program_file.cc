// POSIX: the program's file through /proc/self/exe, replaced by rename(2),
// restarted by execve(2) with the environment it started with.
#include "core/platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "core/platform/environment.h"
#include "core/platform/path_parts.h"
#include "core/platform/posix/spawn.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform {
namespace {

using posix::UniqueFd;

// Loops because write(2) may accept fewer bytes than asked: each pass drops what was written from
// the front, and an EINTR retries the same bytes.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return success();
}

// The new file's name beside the program: hidden, and never one that exists.
std::string temporary_name(const std::string& path) {
  // Two random draws are joined to make a clash unlikely; a clash still cannot overwrite anything,
  // since link(2) and the O_EXCL open both fail on an existing name.
  std::random_device random;
  return platform::parent_path(path).value_or(".") + "/.quarn-update-" + std::to_string(random()) +
         std::to_string(random());
}

// O_EXCL with O_NOFOLLOW makes the open fail if anything, a symlink included, already has the
// name. fchmod sets the final mode without the umask, fsync runs before close, and close's own
// error is checked.
Status write_new_file(const std::string& temp, std::string_view bytes, mode_t mode) {
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.ok()) return last_error();
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (::fchmod(fd.get(), mode) != 0) return last_error();
  if (::fsync(fd.get()) != 0) return last_error();
  if (::close(fd.release()) != 0) return last_error();
  return success();
}

}  // namespace

std::string_view release_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

// readlink writes no terminating NUL and cuts off silently. A result filling all 4096 bytes may be
// cut off, so it is reported as ENAMETOOLONG.
Result<std::string> program_path() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) return last_error();
  if (static_cast<std::size_t>(n) == path.size()) return OsError{ENAMETOOLONG};
  path.resize(static_cast<std::size_t>(n));
  return path;
}

bool can_write_folder(const std::string& folder) {
  // The effective ids decide, as they do for the create and rename.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Answers true when stat fails, when the group or others have write permission, or when the owner
// is neither the effective user nor root.
bool others_may_write_folder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return true;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return true;
  return st.st_uid != ::geteuid() && st.st_uid != 0;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

Status rename_over(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return success();
}

Status remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return last_error();
  return success();
}

// Order: check the old file is regular, optionally give it the second name, write the temporary
// copy, then rename it over the path. Until that rename, the old file stays in place.
Status replace_file(const std::string& path, std::string_view bytes, const std::string& previous) {
  struct stat old {};
  if (::stat(path.c_str(), &old) != 0) return last_error();
  if (!S_ISREG(old.st_mode)) return OsError{EINVAL};
  if (!previous.empty()) {
    // A second name for the old file, put in place in one step.
    const std::string link = temporary_name(path);
    if (::link(path.c_str(), link.c_str()) != 0) return last_error();
    // A failed rename leaves the extra link behind, so it is removed, keeping the rename's errno
    // for the result.
    if (::rename(link.c_str(), previous.c_str()) != 0) {
      const int saved = errno;
      ::unlink(link.c_str());
      return OsError{saved};
    }
  }
  const std::string temp = temporary_name(path);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits of the old file.
  Status written = write_new_file(temp, bytes, old.st_mode & 07777);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = last_error();
  if (!written) {
    // errno is kept across the unlink so that it still holds the first failure afterward.
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return written;
  }
  // The rename itself reaches the disk with its folder.
  UniqueFd folder(::open(platform::parent_path(path).value_or(".").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.ok()) ::fsync(folder.get());
  return success();
}

Status exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv = posix::c_strings(nullptr, args);
  // The new program sets its own variables again; it must find the user's.
  const std::vector<std::string> environment = user_environment();
  std::vector<char*> envp = posix::c_strings(nullptr, environment);
  ::execve(path.c_str(), argv.data(), envp.data());
  // execve returns only when it fails, so reaching this line means its errno explains why.
  return last_error();
}

}  // namespace quarn::platform

// POSIX (Linux): getdents64 straight into a buffer, which saves the checks and
// the allocation an opendir stream makes per folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/folder_scan.h"
#include "core/platform/posix/file_type.h"
#include "core/platform/posix/unique_fd.h"

namespace quarn::platform {
namespace {

FileType type_at(int folder, const char* name) {
  struct stat st;
  if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return FileType::unknown;
  return posix::type_of_mode(st.st_mode);
}

}  // namespace

Status scan_folder(const std::string& path, const EntryVisitor& visit) {
  const posix::UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.ok()) return last_error();
  const int fd = folder.get();
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got <= 0) break;  // the end, or a failed read: what was given stands
    for (ssize_t at = 0; at < got;) {
      const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
      at += d->d_reclen;
      const char* n = d->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      FileType type = posix::type_of_dirent(d->d_type);
      if (type == FileType::unknown) type = type_at(fd, n);
      visit(n, type);
    }
  }
  return success();
}

}  // namespace quarn::platform

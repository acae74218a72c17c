// POSIX: what the system's type codes say an entry is, for dir.cc and
// folder_scan.cc. Only core/platform/posix/ includes this.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include "core/platform/dir.h"

namespace quarn::platform::posix {

// A folder entry's d_type; DT_UNKNOWN (some file systems) means ask lstat.
inline FileType type_of_dirent(unsigned char d_type) {
  switch (d_type) {
    case DT_REG: return FileType::regular;
    case DT_DIR: return FileType::directory;
    case DT_LNK: return FileType::symlink;
    case DT_UNKNOWN: return FileType::unknown;
    default: return FileType::other;
  }
}

inline FileType type_of_mode(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return FileType::regular;
    case S_IFDIR: return FileType::directory;
    case S_IFLNK: return FileType::symlink;
    case 0: return FileType::unknown;
    default: return FileType::other;
  }
}

}  // namespace quarn::platform::posix

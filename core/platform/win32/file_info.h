// Windows: what the system's file records say, in the platform's own terms,
// for dir.cc, folder_scan.cc and file_ops.cc. Only core/platform/win32/
// includes this.
#pragma once

#include <windows.h>

#include "core/platform/dir.h"

namespace quarn::platform::win32 {

// The reparse tag bit of links and junctions: a name surrogate stands for
// another item and is never entered as a folder.
constexpr DWORD kNameSurrogateBit = 0x20000000;

// A file time (100 ns steps since 1601) as seconds and nanoseconds since 1970.
inline Timestamp timestamp_of(const FILETIME& t) {
  const long long ticks =
      static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) -
      116444736000000000LL;
  long long seconds = ticks / 10000000;
  long long rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  return {seconds, static_cast<std::uint32_t>(rest * 100)};
}

// A folder is a folder unless it is a link or junction; a link or junction
// to a file or folder is a symlink; everything else is a regular file.
inline FileType type_of(DWORD attributes, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (reparse_tag & kNameSurrogateBit)) return FileType::symlink;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileType::directory;
  return FileType::regular;
}

inline Metadata metadata_of(const WIN32_FIND_DATAW& data) {
  Metadata m;
  // The tag is valid only for reparse points.
  const DWORD tag = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? data.dwReserved0 : 0;
  m.type = type_of(data.dwFileAttributes, tag);
  m.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  m.modified = timestamp_of(data.ftLastWriteTime);
  m.created = timestamp_of(data.ftCreationTime);
  m.hidden_flag = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  m.mode = data.dwFileAttributes;
  return m;
}

// The search pattern for every entry of `folder`.
std::wstring pattern_of(const std::string& folder);

// Opens an enumeration the way every listing here does: names only, no
// short names, large reads. INVALID_HANDLE_VALUE with the error set on failure.
HANDLE find_first(const std::wstring& pattern, WIN32_FIND_DATAW& data);

// metadata() and resolved_path() of a path the system names in UTF-16.
Result<Metadata> metadata_of_path(const std::wstring& path, bool follow);
Result<std::string> resolved_path_of(const std::wstring& path);

inline bool is_dot_or_dotdot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

}  // namespace quarn::platform::win32

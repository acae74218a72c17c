// Windows: CreateFileW for reading that lets others go on reading, writing
// and deleting the file, a check that it is a file on disk (not a pipe or a
// console), then one ReadFile.
#include <windows.h>

#include "core/platform/read_once.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

Result<FileStart> read_once(const std::string& path, std::size_t limit) {
  // Without backup semantics a folder cannot be opened: it fails here with
  // the system's own text for it.
  HANDLE file = CreateFileW(win32::widen(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  FileStart start;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    start.special = true;
    return start;
  }
  start.bytes.assign(limit, '\0');
  DWORD got = 0;
  const BOOL read = ReadFile(file, start.bytes.data(), static_cast<DWORD>(limit), &got, nullptr);
  OsError error = last_error();
  CloseHandle(file);
  if (!read) return error;
  start.bytes.resize(got);
  return start;
}

}  // namespace quarn::platform

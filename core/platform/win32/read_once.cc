// Windows: CreateFileW for reading that lets others go on reading, writing
// and deleting the file, a check that it is a file on disk (not a pipe or a
// console), then one ReadFile.
#include <windows.h>

#include "core/platform/read_once.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

Result<FileStart> read_once(const std::string& path, std::size_t limit) {
  // Without backup semantics a folder cannot be opened: it fails here with
  // the system's own text for it.
  const win32::UniqueHandle file(CreateFileW(win32::path_of(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return last_error();
  FileStart start;
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    start.special = true;
    return start;
  }
  start.bytes.assign(limit, '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), start.bytes.data(), static_cast<DWORD>(limit), &got, nullptr)) return last_error();
  start.bytes.resize(got);
  return start;
}

}  // namespace quarn::platform

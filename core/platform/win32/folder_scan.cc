// Windows: one FindFirstFileExW enumeration with large fetches; every
// record carries the entry's type, so nothing is asked per entry.
#include <windows.h>

#include "core/platform/folder_scan.h"
#include "core/platform/win32/file_info.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

Status scan_folder(const std::string& path, const EntryVisitor& visit) {
  WIN32_FIND_DATAW data;
  HANDLE find = win32::find_first(win32::pattern_of(path), data);
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return success();  // nothing in it at all
    return last_error();
  }
  std::string name;
  do {
    if (win32::is_dot_or_dotdot(data.cFileName)) continue;
    name = win32::narrow(data.cFileName);
    visit(name, win32::metadata_of(data).type);
  } while (FindNextFileW(find, &data));  // a failed step ends the listing with what was given
  FindClose(find);
  return success();
}

}  // namespace quarn::platform

// Windows: error texts from the system's message table, numbered with
// GetLastError's code: "The system cannot find the path specified. (os error 3)";
// a program that is not there is "program not found".
#include <windows.h>

#include "core/platform/error.h"
#include "core/platform/win32/start.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

std::string OsError::message() const {
  if (code == win32::kProgramNotFound) return "program not found";
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length > 0 && buffer) text.assign(buffer, length);
  if (buffer) LocalFree(buffer);
  // The table's texts end with a line break, which the user's sentence must not.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  std::string described = text.empty() ? "Unknown error" : win32::narrow(text);
  return described + " (os error " + std::to_string(code) + ")";
}

OsError last_error() { return OsError{static_cast<int>(GetLastError())}; }

}  // namespace quarn::platform

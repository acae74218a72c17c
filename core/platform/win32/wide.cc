// Windows: the one place where paths get their long form (see wide.h).
#include "core/platform/win32/wide.h"

#include <windows.h>

namespace quarn::platform::win32 {
namespace {

// CreateDirectoryW keeps 12 characters for an 8.3 name: its limit is the
// lowest of the file calls'.
constexpr size_t kPlainLimit = MAX_PATH - 12;

bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

std::wstring extended(std::wstring path) {
  if (path.size() < kPlainLimit) return path;
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  const bool drive = path.size() >= 3 && path[1] == L':' && separator(path[2]);
  const bool unc = separator(path[0]) && separator(path[1]);
  if (!drive && !unc) return path;
  // The whole path with "\" only and no "." or ".." steps, as the plain
  // form would have read it.
  std::wstring full(path.size() + 1, L'\0');
  DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring join_wide(const std::wstring& folder, std::wstring_view name) {
  std::wstring out = folder;
  if (!out.empty() && !separator(out.back())) out.push_back(L'\\');
  out.append(name);
  return out;
}

}  // namespace quarn::platform::win32

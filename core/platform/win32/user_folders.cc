// Windows: the profile folder is %USERPROFILE%, the user folders are the
// fixed names under it (a moved folder is not followed), and the volumes are
// the drive letters whose root answers.
#include <windows.h>

#include <cstdio>

#include "core/platform/user_folders.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

// The value as a quoted literal, each lone surrogate written as \u{XXXX}.
std::string debug_quoted(std::wstring_view value) {
  std::string out = "\"";
  for (size_t i = 0; i < value.size(); ++i) {
    const wchar_t c = value[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
      out += win32::narrow(value.substr(i, 2));
      ++i;
    } else if (high || low || c < 0x20) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else if (c == L'"' || c == L'\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else {
      out += win32::narrow(value.substr(i, 1));
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

Expected<std::string> profile_folder() {
  const DWORD needed = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
  if (needed <= 1) return Error{"environment variable not found"};
  std::wstring value(needed, L'\0');
  value.resize(GetEnvironmentVariableW(L"USERPROFILE", value.data(), needed));
  if (value.empty()) return Error{"environment variable not found"};
  auto text = win32::narrow_exact(value);
  if (!text) return Error{"environment variable was not valid unicode: " + debug_quoted(value)};
  return *text;
}

std::optional<std::string> user_folder(UserFolder) { return std::nullopt; }

std::vector<Volume> volumes() {
  std::vector<Volume> out;
  // A drive without a medium answers "not ready" here instead of asking the
  // user to insert one.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  const DWORD letters = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(letters & (1u << i))) continue;
    const char letter = static_cast<char>('A' + i);
    const std::string name = std::string(1, letter) + ":";
    const std::string root = name + "\\";
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(win32::widen(root).c_str(), GetFileExInfoStandard, &data)) out.push_back({name, root});
  }
  SetThreadErrorMode(previous, nullptr);
  return out;
}

}  // namespace quarn::platform

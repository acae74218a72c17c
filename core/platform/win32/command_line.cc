// Windows: the command lines of launch.cc and process.cc, and the search
// for the program they start.
#include "core/platform/win32/command_line.h"

#include <windows.h>

#include "core/platform/win32/wide.h"

namespace quarn::platform::win32 {
namespace {

// True only for a path whose attributes can be read and that is not a folder; a missing or refused
// path counts as no file.
bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// GetModuleFileNameW returns the length it wrote, so the resize cuts the buffer to the path. The
// folder is everything before the last slash, or empty when there is none, and find_program skips
// an empty folder.
std::wstring module_folder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring system_folder(bool windows) {
  wchar_t buffer[MAX_PATH + 1];
  const UINT n = windows ? GetWindowsDirectoryW(buffer, MAX_PATH + 1) : GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // A return above MAX_PATH is the size the call needed, and 0 is a failure; both give an empty
  // folder rather than a cut-off one.
  return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

std::wstring path_variable() {
  // Asked with no buffer, the call gives the size including the terminating null, and 0 when PATH
  // is unset. The second call returns the length without the null, so the resize drops it.
  const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  value.resize(GetEnvironmentVariableW(L"PATH", value.data(), n));
  return value;
}

}  // namespace

std::wstring quote_argument(std::wstring_view argument, bool always) {
  if (!always && !argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    return std::wstring(argument);
  }
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');  // the closing quote must stay a quote
  out.push_back(L'"');
  return out;
}

std::wstring command_line(std::wstring_view program, const std::vector<std::string>& args) {
  std::wstring line = quote_argument(program);
  for (const std::string& arg : args) {
    line.push_back(L' ');
    line += quote_argument(widen(arg));
  }
  return line;
}

std::optional<std::wstring> cmd_command_line(std::wstring_view cmd_path, const std::vector<std::string>& args) {
  std::wstring line = quote_argument(cmd_path) + L" /C";
  for (const std::string& arg : args) {
    // The explicit length 4 keeps the NUL among the characters searched.
    if (arg.find_first_of(std::string_view("\r\n\0\"", 4)) != std::string::npos) return std::nullopt;
    line.push_back(L' ');
    const std::wstring wide = widen(arg);
    const bool special = wide.find_first_of(L"()%!^<>&|;,=") != std::wstring::npos;
    for (wchar_t c : quote_argument(wide, special)) {
      // The carets also cover the quotes quote_argument added. Example: a&b is quoted as "a&b" and
      // then written as ^"a^&b^".
      if (std::wstring_view(L"()%!^\"<>&|").find(c) != std::wstring_view::npos) line.push_back(L'^');
      line.push_back(c);
    }
  }
  return line;
}

std::wstring find_program(std::string_view name) {
  if (name.empty()) return {};
  const std::wstring wide = widen(name);
  if (wide.find_first_of(L"\\/:") != std::wstring::npos) return wide;
  const size_t dot = wide.rfind(L'.');
  // Any dot counts as an extension, so "my.tool" is searched as it is, without ".exe".
  const std::wstring file = dot == std::wstring::npos ? wide + L".exe" : wide;

  std::vector<std::wstring> folders{module_folder(), system_folder(false), system_folder(true)};
  const std::wstring path = path_variable();
  // The loop runs while at <= size, so the entry after the last ";" is read too. An empty PATH
  // yields one empty entry, which is skipped.
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find(L';', at);
    if (end == std::wstring::npos) end = path.size();
    std::wstring folder = path.substr(at, end - at);
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"')
      folder = folder.substr(1, folder.size() - 2);
    if (!folder.empty()) folders.push_back(folder);  // an empty entry would be the current folder
    at = end + 1;
  }
  for (const std::wstring& folder : folders) {
    if (folder.empty()) continue;
    std::wstring candidate = folder;
    if (candidate.back() != L'\\' && candidate.back() != L'/') candidate.push_back(L'\\');
    candidate += file;
    // The first folder in order that holds the file wins.
    if (is_file(candidate)) return candidate;
  }
  return {};
}

}  // namespace quarn::platform::win32

// Windows: the program's file through GetModuleFileNameW. A running
// program's file cannot be written or removed, but it can be renamed within
// its folder: an install writes the new file beside it, moves the running
// one aside (as the previous program) and puts the new one in its place;
// the moved one is removed at the next start, when nothing runs from it.
// A restart starts the new program on this process's standard streams and
// ends this process, as Windows has no exec.
#include "core/platform/program_file.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <random>

#include "core/platform/path_parts.h"
#include "core/platform/win32/command_line.h"
#include "core/platform/win32/start.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

using win32::path_of;

Status status_of(BOOL ok) { return ok ? success() : Status(last_error()); }

// The new file's name beside the program: hidden by its dot and its mark,
// and never one that exists.
std::string temporary_name(const std::string& path) {
  std::random_device random;
  return join(parent_path(path).value_or("."),
              ".quarn-update-" + std::to_string(random()) + std::to_string(random()) + ".exe");
}

Status write_new_file(const std::string& temp, std::string_view bytes) {
  win32::UniqueHandle out(
      CreateFileW(path_of(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!out.ok()) return last_error();
  while (!bytes.empty()) {
    DWORD wrote = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
    if (!WriteFile(out.get(), bytes.data(), chunk, &wrote, nullptr)) return last_error();
    bytes.remove_prefix(wrote);
  }
  if (!FlushFileBuffers(out.get())) return last_error();
  return success();
}

// A handle of ours as an inheritable copy for the new program's standard
// stream; the null device where this process has none.
win32::UniqueHandle inheritable(DWORD which, bool write) {
  const HANDLE own = GetStdHandle(which);
  HANDLE copy = nullptr;
  if (own && own != INVALID_HANDLE_VALUE &&
      DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return win32::UniqueHandle(copy);
  }
  return win32::open_null(write);
}

// Whether an access mask lets its holder add, remove or rename entries.
bool writes_entries(ACCESS_MASK mask) {
  return mask & (FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                 GENERIC_WRITE | GENERIC_ALL);
}

// This user, the system and the administrators: who may change the
// program's folder without making an update unsafe.
bool trusted(PSID sid, PSID user) {
  if (EqualSid(sid, user)) return true;
  for (WELL_KNOWN_SID_TYPE type : {WinLocalSystemSid, WinBuiltinAdministratorsSid, WinCreatorOwnerSid}) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    if (CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer)) return true;
  }
  return false;
}

// The token user of this process, in `buffer`.
PSID current_user(std::vector<BYTE>& buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  const win32::UniqueHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer.resize(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return nullptr;
  return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

}  // namespace

std::string_view release_target() {
#if defined(__aarch64__) || defined(_M_ARM64)
  return "windows-aarch64";
#else
  return "windows-x86_64";
#endif
}

Result<std::string> program_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return last_error();
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) return OsError{ERROR_FILENAME_EXCED_RANGE};
    path.resize(path.size() * 2);
  }
  if (path.rfind(L"\\\\?\\", 0) == 0 && path.rfind(L"\\\\?\\UNC\\", 0) != 0) path = path.substr(4);
  auto text = win32::narrow_exact(path);
  if (!text) return OsError{ERROR_NO_UNICODE_TRANSLATION};
  return *text;
}

bool can_write_folder(const std::string& folder) {
  const std::string probe = temporary_name(join(folder, "x"));
  const win32::UniqueHandle h(CreateFileW(path_of(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return h.ok();
}

bool others_may_write_folder(const std::string& folder) {
  PACL dacl = nullptr;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  std::wstring wide = path_of(folder);
  if (GetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return true;
  }
  std::vector<BYTE> user_buffer;
  PSID user = current_user(user_buffer);
  // No list at all grants everyone everything.
  bool others = !user || !dacl || !owner || !trusted(owner, user);
  for (DWORD i = 0; !others && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
    const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = const_cast<DWORD*>(&allowed->SidStart);
    others = writes_entries(allowed->Mask) && !trusted(sid, user);
  }
  LocalFree(descriptor);
  return others;
}

bool file_exists(const std::string& path) {
  return GetFileAttributesW(path_of(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Status rename_over(const std::string& from, const std::string& to) {
  return status_of(
      MoveFileExW(path_of(from).c_str(), path_of(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

Status remove_file(const std::string& path) {
  const std::wstring wide = path_of(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return success();
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!DeleteFileW(wide.c_str())) {
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return OsError{static_cast<int>(code)};
  }
  return success();
}

Status replace_file(const std::string& path, std::string_view bytes, const std::string& previous) {
  const std::wstring target = path_of(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return OsError{ERROR_INVALID_PARAMETER};
  const std::string temp = temporary_name(path);
  const std::wstring wide_temp = path_of(temp);
  if (Status written = write_new_file(temp, bytes); !written) {
    DeleteFileW(wide_temp.c_str());
    return written;
  }
  SetFileAttributesW(wide_temp.c_str(), attributes & ~FILE_ATTRIBUTE_HIDDEN);
  if (previous.empty()) {
    // Nothing runs from the file: it is replaced in one step.
    Status replaced = rename_over(temp, path);
    if (!replaced) DeleteFileW(wide_temp.c_str());
    return replaced;
  }
  // The running file moves aside (an earlier previous program is replaced),
  // then the new one takes its name; should that fail, the old one goes back.
  const std::wstring aside = path_of(previous);
  if (!MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const OsError error = last_error();
    DeleteFileW(wide_temp.c_str());
    return error;
  }
  if (!MoveFileExW(wide_temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const OsError error = last_error();
    MoveFileExW(aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    DeleteFileW(wide_temp.c_str());
    return error;
  }
  return success();
}

Status exec_program(const std::string& path, const std::vector<std::string>& args) {
  win32::Start start;
  start.program = path_of(path);
  std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
  start.command_line = win32::command_line(win32::widen(args.empty() ? path : args.front()), rest);
  const win32::UniqueHandle input = inheritable(STD_INPUT_HANDLE, false), output = inheritable(STD_OUTPUT_HANDLE, true),
                            error = inheritable(STD_ERROR_HANDLE, true);
  start.input = input.get();
  start.output = output.get();
  start.error = error.get();
  auto process = win32::start_process(start);
  if (!process) return process.error();
  ExitProcess(0);
}

}  // namespace quarn::platform

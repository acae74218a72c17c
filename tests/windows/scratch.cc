/*
 * Makes one folder per case under the system's temporary folder and deletes it with its contents
 * when the case ends; the file helpers beside it all pass paths through widen, so they also reach
 * the long-path trees. The constructor first deletes any leftover at the chosen name and then
 * creates the folder, so each case starts empty.
 */
#include "tests/windows/scratch.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::testing {

using platform::win32::narrow;
using platform::win32::UniqueHandle;
// Trees of the long-path cases go past MAX_PATH: the helpers reach them too.
std::wstring widen(const std::string& path) { return platform::win32::path_of(path); }

Scratch::Scratch() {
  // The counter is shared by every Scratch in the process, so two cases in one run get different
  // names, e.g. quarn-4120-0 and then quarn-4120-1.
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  std::string base = narrow(std::wstring(temp, n));
  path_ = base + "quarn-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
  // A folder of the same name can be left behind by an earlier process that had the same id.
  remove_all(path_);
  make_folder(path_);
}

Scratch::~Scratch() { remove_all(path_); }

std::string Scratch::operator/(const std::string& relative) const { return path_ + "\\" + relative; }

void write_file(const std::string& path, const std::string& bytes) {
  UniqueHandle h(
      CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  const BOOL ok = WriteFile(h.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  h.reset();
  // A short write fails as well as a failed call, so a partly written file is never taken as
  // complete.
  if (!ok || written != bytes.size()) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  const UniqueHandle h(
      CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  // A missing file or one that cannot be opened reads the same as an empty file.
  if (!h.ok()) return {};
  std::string out;
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(h.get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

void make_folder(const std::string& path) {
  // A folder that already exists counts as success.
  if (!CreateDirectoryW(widen(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    throw std::runtime_error("cannot create folder " + path);
  }
}

bool exists(const std::string& path) { return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

void add_attributes(const std::string& path, unsigned long bits) {
  const std::wstring w = widen(path);
  SetFileAttributesW(w.c_str(), GetFileAttributesW(w.c_str()) | bits);
}

void remove_all(const std::string& path) {
  const std::wstring w = widen(path);
  const DWORD attributes = GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Read-only, hidden and system bits are cleared first, because DeleteFileW and RemoveDirectoryW
  // refuse read-only items.
  SetFileAttributesW(w.c_str(),
                     attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // A folder that is a reparse point is removed as itself and not descended into, so the contents
  // of its target stay.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveDirectoryW(w.c_str());
    } else {
      DeleteFileW(w.c_str());
    }
    return;
  }
  WIN32_FIND_DATAW data;
  // Children go first, depth first, and only then the emptied folder; every failure along the way
  // is ignored.
  HANDLE find = FindFirstFileW(widen(path + "\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name != L"." && name != L"..") remove_all(path + "\\" + narrow(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(w.c_str());
}

}  // namespace quarn::testing

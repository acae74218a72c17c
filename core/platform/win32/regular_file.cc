// Windows: CreateFileW with every share mode (a file open elsewhere is still
// read), and only a file on disk is read: pipes, consoles and devices fail
// with the system's "The parameter is incorrect.", a folder with its own text.
#include <windows.h>

#include <string>
#include <utility>

#include "core/platform/regular_file.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

struct RegularFile::Impl {
  win32::UniqueHandle handle;
  std::uint64_t size = 0;
};

RegularFile::RegularFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RegularFile::RegularFile(RegularFile&&) noexcept = default;
RegularFile::~RegularFile() = default;

Result<RegularFile> RegularFile::open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  // Without backup semantics a folder cannot be opened: it fails here with
  // the system's own text for it.
  impl->handle.reset(CreateFileW(win32::path_of(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!impl->handle.ok()) return last_error();
  if (GetFileType(impl->handle.get()) != FILE_TYPE_DISK) return OsError{ERROR_INVALID_PARAMETER};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(impl->handle.get(), &size)) return last_error();
  impl->size = static_cast<std::uint64_t>(size.QuadPart);
  return RegularFile(std::move(impl));
}

std::uint64_t RegularFile::size() const { return impl_->size; }

Result<std::size_t> RegularFile::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = length > 0x40000000 ? 0x40000000 : static_cast<DWORD>(length);
  if (!ReadFile(impl_->handle.get(), into, want, &got, &at)) {
    if (GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
    return last_error();
  }
  return static_cast<std::size_t>(got);
}

Result<std::string> read_whole_file(const std::string& path, std::size_t cap) {
  auto file = RegularFile::open(path);
  if (!file) return file.error();
  if (file->size() > cap) return OsError{ERROR_FILE_TOO_LARGE};
  std::string bytes;
  char buffer[65536];
  for (;;) {
    auto got = file->read_at(bytes.size(), buffer, sizeof buffer);
    if (!got) return got.error();
    if (*got == 0) return bytes;
    if (bytes.size() + *got > cap) return OsError{ERROR_FILE_TOO_LARGE};
    bytes.append(buffer, *got);
  }
}

}  // namespace quarn::platform

// Windows: folders through FindFirstFileExW (basic information, large
// fetches), which gives each entry's attributes, reparse tag, 64-bit size
// and times in the same record as its name; those records answer the
// metadata of listed names, so a listing makes no request per entry.
// Metadata of a path comes from its handle, opened without following a
// final link unless asked.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "core/platform/dir.h"
#include "core/platform/win32/file_info.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {

namespace win32 {

std::wstring pattern_of(const std::string& folder) { return path_of(join(folder, "*")); }

HANDLE find_first(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
  return FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                          FIND_FIRST_EX_LARGE_FETCH);
}

}  // namespace win32

struct Dir::Impl {
  std::string path;   // as opened, names are joined to it
  std::wstring wide;  // the same as the system names it, lone surrogates kept
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW data{};
  bool pending = false;  // `data` holds an entry not yet given out
  bool failed = false;
  std::unordered_map<std::string, Metadata> listed;  // what the enumeration said of each name
  // Names that hold a lone surrogate reach the caller with U+FFFD in its
  // place, which names nothing on disk: their own UTF-16 is kept here, so
  // they are still read, entered and measured. A name that reads like
  // another maps to an empty name, which refuses every use instead of
  // answering for the wrong one.
  std::unordered_map<std::string, std::wstring> lossy;
  // Guards `listed` and `lossy`: next() adds to them while other threads
  // ask about the names given out so far.
  mutable std::shared_mutex names;
  // The system's path of `name` (or a relative path below this folder);
  // empty for a name that stands for two.
  std::wstring child(std::string_view name) const {
    std::shared_lock lock(names);
    auto found = lossy.find(std::string(name));
    if (found == lossy.end()) return win32::join_wide(wide, win32::widen(name));
    return found->second.empty() ? std::wstring() : win32::join_wide(wide, found->second);
  }
  ~Impl() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
};

namespace {

// Identities that could not be read must never equal another: each gets a
// number of its own from a range the system's file indexes do not use.
void unknown_identity(Metadata& m) {
  static std::atomic<std::uint64_t> next{0};
  m.device = ~0ULL;
  m.inode = ~0ULL - next.fetch_add(1);
}

Result<Metadata> by_attributes(const std::wstring& wide) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return last_error();
  DWORD tag = 0;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    WIN32_FIND_DATAW found;
    HANDLE h = win32::find_first(wide, found);
    if (h != INVALID_HANDLE_VALUE) {
      tag = found.dwReserved0;
      FindClose(h);
    }
  }
  Metadata m;
  m.type = win32::type_of(data.dwFileAttributes, tag);
  m.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  m.modified = win32::timestamp_of(data.ftLastWriteTime);
  m.created = win32::timestamp_of(data.ftCreationTime);
  m.hidden_flag = (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  m.mode = data.dwFileAttributes;
  unknown_identity(m);
  return m;
}

// Through a handle: one request gives attributes, times, size and identity
// (volume and file index), and the link is followed only when asked.
Result<Metadata> by_handle(const std::wstring& wide, bool follow) {
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const win32::UniqueHandle h(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, flags, nullptr));
  if (!h.ok()) return last_error();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h.get(), &info)) return last_error();
  DWORD tag = 0;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    FILE_ATTRIBUTE_TAG_INFO tag_info;
    if (GetFileInformationByHandleEx(h.get(), FileAttributeTagInfo, &tag_info, sizeof tag_info)) {
      tag = tag_info.ReparseTag;
    }
  }
  Metadata m;
  m.type = win32::type_of(info.dwFileAttributes, tag);
  m.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  m.modified = win32::timestamp_of(info.ftLastWriteTime);
  m.created = win32::timestamp_of(info.ftCreationTime);
  m.hidden_flag = (info.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
  m.mode = info.dwFileAttributes;
  m.device = info.dwVolumeSerialNumber;
  m.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return m;
}

Result<Dir::Impl*> open_impl(const std::string& path, std::wstring wide) {
  auto impl = std::make_unique<Dir::Impl>();
  impl->path = path;
  impl->wide = std::move(wide);
  impl->find = win32::find_first(win32::extended(win32::join_wide(impl->wide, L"*")), impl->data);
  if (impl->find == INVALID_HANDLE_VALUE) {
    // A folder with no entry at all (an empty drive root) has nothing to
    // match; a missing folder or a file answers otherwise.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return last_error();
  } else {
    impl->pending = true;
  }
  return impl.release();
}

}  // namespace

Dir::Dir(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dir::Dir(Dir&&) noexcept = default;
Dir::~Dir() = default;

Result<Dir> Dir::open(const std::string& path) {
  auto impl = open_impl(path, win32::widen(path));
  if (!impl) return impl.error();
  return Dir(std::unique_ptr<Impl>(*impl));
}

Result<Dir> Dir::open_child(std::string_view name) const {
  // Never into a link or junction: the child must be a folder of its own.
  auto meta = metadata(name, false);
  if (!meta) return meta.error();
  if (meta->type != FileType::directory) return OsError{ERROR_DIRECTORY};
  auto impl = open_impl(join(impl_->path, name), impl_->child(name));
  if (!impl) return impl.error();
  return Dir(std::unique_ptr<Impl>(*impl));
}

bool Dir::next(DirEntry& entry) {
  Impl& d = *impl_;
  for (;;) {
    if (!d.pending) {
      if (d.find == INVALID_HANDLE_VALUE) return false;
      if (!FindNextFileW(d.find, &d.data)) {
        d.failed = GetLastError() != ERROR_NO_MORE_FILES;
        FindClose(d.find);
        d.find = INVALID_HANDLE_VALUE;
        return false;
      }
    }
    d.pending = false;
    if (win32::is_dot_or_dotdot(d.data.cFileName)) continue;
    const std::wstring_view wide(d.data.cFileName);
    entry.name = win32::narrow(wide);
    Metadata meta = win32::metadata_of(d.data);
    entry.type = meta.type;
    unknown_identity(meta);
    // A name that reads like another (a lone surrogate's U+FFFD beside a
    // real one, or beside another lone surrogate) stands for two.
    const bool exact = win32::narrow_exact(wide).has_value();
    std::unique_lock lock(d.names);
    if (auto seen = d.lossy.find(entry.name); seen != d.lossy.end()) {
      seen->second.clear();
    } else if (!exact) {
      d.lossy.emplace(entry.name, d.listed.count(entry.name) ? std::wstring() : std::wstring(wide));
    }
    d.listed.insert_or_assign(entry.name, meta);
    return true;
  }
}

Result<Metadata> Dir::metadata(std::string_view name, bool follow) const {
  const std::wstring child = impl_->child(name);
  if (child.empty()) return OsError{ERROR_NO_UNICODE_TRANSLATION};
  if (!follow) {
    std::shared_lock lock(impl_->names);
    if (!impl_->lossy.count(std::string(name))) {
      auto found = impl_->listed.find(std::string(name));
      if (found != impl_->listed.end()) return found->second;
    }
  }
  return win32::metadata_of_path(child, follow);
}

Result<std::string> Dir::link_target(std::string_view name) const {
  const std::wstring child = impl_->child(name);
  if (child.empty()) return OsError{ERROR_NO_UNICODE_TRANSLATION};
  return win32::resolved_path_of(child);
}

bool Dir::failed() const { return impl_->failed; }

bool is_not_found(const OsError& error) {
  return error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND;
}

// Codes newer than the compiler's headers.
constexpr int kCloudProviderNotRunning = 362;  // ERROR_CLOUD_FILE_PROVIDER_NOT_RUNNING
constexpr int kCloudAccessDenied = 395;        // ERROR_CLOUD_FILE_ACCESS_DENIED
constexpr int kElevationRequired = 740;        // ERROR_ELEVATION_REQUIRED

// Windows answers "not there", "not a folder" and "not for you" in many
// words: a drive or share gone, a folder held by another program without
// sharing, one being deleted, a cloud folder whose provider is not running.
// None of them is a lack of resources (memory, handles), which would leave a
// walk short; a name that stands for two (ERROR_NO_UNICODE_TRANSLATION) is
// not one either.
bool is_out_of_reach(const OsError& error) {
  switch (error.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_DRIVE:
    case ERROR_SHARING_VIOLATION:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:  // a file listed as a folder ("file\*") answers this
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_DELETE_PENDING:
    case kCloudProviderNotRunning:
    case kCloudAccessDenied:
    case kElevationRequired:
    case ERROR_LOGON_FAILURE:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME: return true;
    default: return false;
  }
}

namespace win32 {

Result<Metadata> metadata_of_path(const std::wstring& path, bool follow) {
  const std::wstring wide = extended(path);
  auto meta = by_handle(wide, follow);
  if (meta) return meta;
  // Some items refuse even a handle for their attributes (the paging file);
  // their attributes still answer, without an identity.
  if (meta.error().code == ERROR_FILE_NOT_FOUND || meta.error().code == ERROR_PATH_NOT_FOUND) return meta;
  auto attributes = by_attributes(wide);
  if (attributes) return attributes;
  return meta;
}

Result<std::string> resolved_path_of(const std::wstring& path) {
  const win32::UniqueHandle h(CreateFileW(extended(path).c_str(), 0,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return last_error();
  std::wstring out(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.get(), out.data(), static_cast<DWORD>(out.size()), 0);
    if (n == 0) return last_error();
    if (n < out.size()) {
      out.resize(n);
      break;
    }
    out.resize(n + 1);
  }
  // The system writes "\\?\C:\x" or "\\?\UNC\server\share"; people write "C:\x" and "\\server\share".
  if (out.rfind(L"\\\\?\\UNC\\", 0) == 0)
    out = L"\\" + out.substr(7);
  else if (out.rfind(L"\\\\?\\", 0) == 0)
    out = out.substr(4);
  return win32::narrow(out);
}

}  // namespace win32

Result<Metadata> metadata(const std::string& path, bool follow) {
  return win32::metadata_of_path(win32::widen(path), follow);
}

Result<std::string> resolved_path(const std::string& path) { return win32::resolved_path_of(win32::widen(path)); }

}  // namespace quarn::platform

// Windows: exclusive creation (CreateDirectoryW, CopyFileExW with
// COPY_FILE_FAIL_IF_EXISTS), renames through MoveFileExW without
// MOVEFILE_REPLACE_EXISTING (so a taken name is refused and another volume
// answers ERROR_NOT_SAME_DEVICE), and tree walks that never enter a link or
// junction.
#include <windows.h>

#include <algorithm>

#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/win32/file_info.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

using win32::extended;
using win32::join_wide;
using win32::path_of;

Status status_of(BOOL ok) { return ok ? success() : Status(last_error()); }

// A failed step of a copy; `creating` marks the target's own creation.
struct Failure {
  OsError error;
  bool creating = false;
};
using Outcome = std::optional<Failure>;

Failure fail_here() { return Failure{last_error(), false}; }
Failure fail_creating() { return Failure{last_error(), true}; }

// One entry of a folder as the enumeration gave it: its name in the
// system's own UTF-16, so a name with a lone surrogate (which UTF-8 cannot
// carry) is copied and removed like any other, never skipped.
struct Entry {
  std::wstring name;
  Metadata meta;
};

// The entries of a folder; a failed step is an error, not a short list.
Result<std::vector<Entry>> list_entries(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = win32::find_first(extended(join_wide(folder, L"*")), data);
  std::vector<Entry> entries;
  if (find == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;  // nothing at all, not even "."
    return last_error();
  }
  do {
    if (!win32::is_dot_or_dotdot(data.cFileName)) entries.push_back({data.cFileName, win32::metadata_of(data)});
  } while (FindNextFileW(find, &data));
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) return OsError{static_cast<int>(code)};
  return entries;
}

bool is_link(const Metadata& m) { return m.type == FileType::symlink; }
bool is_folder_link(const Metadata& m) { return is_link(m) && (m.mode & FILE_ATTRIBUTE_DIRECTORY); }

// Writes a copied file's data through to the disk. Flushing takes a handle
// open for writing, which a read-only file refuses ("Access is denied"): the
// mark comes off for that moment and goes back on, so read-only files (git's
// objects among them) move across drives like the others.
Status flush_to_disk(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
  const bool read_only = attributes & FILE_ATTRIBUTE_READONLY;
  if (read_only && !SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return last_error();
  Status flushed = success();
  {
    const win32::UniqueHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.ok() || !FlushFileBuffers(h.get())) flushed = last_error();
  }
  if (read_only && !SetFileAttributesW(path.c_str(), attributes) && flushed) flushed = last_error();
  return flushed;
}

class Copier {
 public:
  explicit Copier(const CopyOptions& options) : options_(options) {}

  Outcome copy(const std::wstring& source, const Metadata& meta, const std::wstring& target) {
    if (meta.type == FileType::directory) return copy_dir(source, target);
    if (is_folder_link(meta)) {
      // A junction or folder link is made anew with the same reparse data.
      if (!CreateDirectoryExW(extended(source).c_str(), extended(target).c_str(), nullptr)) return fail_creating();
      return std::nullopt;
    }
    return copy_file(source, target);
  }

 private:
  bool stopped() const { return options_.watch && options_.watch->cancel.load(); }

  Outcome copy_file(const std::wstring& source, const std::wstring& target) {
    // The system's copy carries attributes and the last-write time, copies
    // a file link as a link, and never replaces what has the target's name.
    const std::wstring to = extended(target);
    if (!CopyFileExW(extended(source).c_str(), to.c_str(), nullptr, nullptr, nullptr,
                     COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK)) {
      const DWORD code = GetLastError();
      SetLastError(code);
      return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? fail_creating() : fail_here();
    }
    if (options_.watch) {
      options_.watch->entries += 1;
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &data)) {
        options_.watch->bytes += (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
      }
    }
    if (options_.durable) {
      if (Status flushed = flush_to_disk(to); !flushed) return Failure{flushed.error()};
    }
    return std::nullopt;
  }

  Outcome copy_dir(const std::wstring& source, const std::wstring& target) {
    // The source is read before the target exists, so a folder that cannot
    // be read leaves nothing behind. The listing's own records give each
    // entry's kind: nothing is asked per entry, so nothing is left out.
    auto entries = list_entries(source);
    if (!entries) return Failure{entries.error()};
    if (!CreateDirectoryW(extended(target).c_str(), nullptr)) return fail_creating();
    for (const Entry& entry : *entries) {
      if (stopped()) return Failure{OsError{ERROR_CANCELLED}};
      Outcome inner = copy(join_wide(source, entry.name), entry.meta, join_wide(target, entry.name));
      if (inner) return Failure{inner->error};
    }
    return std::nullopt;
  }

  CopyOptions options_;
};

// Read-only files and folders refuse removal until the mark is taken off.
void clear_read_only(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

Status remove_item(const std::wstring& path, const Metadata& meta) {
  const std::wstring wide = extended(path);
  clear_read_only(wide, meta.mode);
  if (meta.type == FileType::directory) {
    auto entries = list_entries(path);
    if (!entries) return entries.error();
    for (const Entry& entry : *entries) {
      if (Status removed = remove_item(join_wide(path, entry.name), entry.meta); !removed) return removed;
    }
    return status_of(RemoveDirectoryW(wide.c_str()));
  }
  // A folder link goes as a folder entry, never what it points to.
  if (meta.mode & FILE_ATTRIBUTE_DIRECTORY) return status_of(RemoveDirectoryW(wide.c_str()));
  return status_of(DeleteFileW(wide.c_str()));
}

}  // namespace

bool is_already_exists(const OsError& error) {
  return error.code == ERROR_ALREADY_EXISTS || error.code == ERROR_FILE_EXISTS;
}

bool needs_copy(const OsError& error) { return error.code == ERROR_NOT_SAME_DEVICE; }

Status create_dir(const std::string& path) { return status_of(CreateDirectoryW(path_of(path).c_str(), nullptr)); }

Status create_hidden_dir(const std::string& path) {
  const std::wstring wide = path_of(path);
  if (!CreateDirectoryW(wide.c_str(), nullptr)) return last_error();
  // Explorer shows what has no hidden mark, whatever its name.
  if (!SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN)) {
    const OsError error = last_error();
    RemoveDirectoryW(wide.c_str());
    return error;
  }
  return success();
}

Status create_file(const std::string& path, std::string_view content) {
  win32::UniqueHandle out(CreateFileW(path_of(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!out.ok()) return last_error();
  while (!content.empty()) {
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(content.size(), 1u << 20));
    if (!WriteFile(out.get(), content.data(), chunk, &wrote, nullptr)) return last_error();
    content.remove_prefix(wrote);
  }
  return success();
}

Status rename_no_replace(const std::string& from, const std::string& to) {
  return status_of(MoveFileExW(path_of(from).c_str(), path_of(to).c_str(), 0));
}

CopyResult copy_tree(const std::string& source, const std::string& target, const CopyOptions& options) {
  auto meta = metadata(source, false);
  if (!meta) return {CopyEnd::failed, meta.error()};
  Copier copier(options);
  Outcome outcome = copier.copy(win32::widen(source), *meta, win32::widen(target));
  if (!outcome) return {CopyEnd::copied, {}};
  if (outcome->creating && is_already_exists(outcome->error)) return {CopyEnd::taken, outcome->error};
  return {CopyEnd::failed, outcome->error};
}

Status remove_tree(const std::string& path) {
  auto meta = metadata(path, false);
  if (!meta) return meta.error();
  return remove_item(win32::widen(path), *meta);
}

bool folder_within(const std::string& folder, std::uint64_t device, std::uint64_t inode) {
  // The real folder's own path (links resolved), then each folder above it.
  std::wstring real(32768, L'\0');
  {
    const win32::UniqueHandle h(CreateFileW(path_of(folder).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.ok()) return false;
    real.resize(GetFinalPathNameByHandleW(h.get(), real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED));
  }
  if (real.empty()) return false;
  std::optional<std::string> at = win32::narrow(real);
  while (at) {
    auto meta = metadata(*at, true);
    if (meta && meta->device == device && meta->inode == inode) return true;
    at = parent_path(*at);
  }
  return false;
}

bool is_cancelled(const OsError& error) { return error.code == ERROR_CANCELLED; }

Status remove_empty_dir(const std::string& path) { return status_of(RemoveDirectoryW(path_of(path).c_str())); }

}  // namespace quarn::platform

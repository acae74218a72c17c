// Windows: exclusive creation (CreateDirectoryW, CopyFileExW with
// COPY_FILE_FAIL_IF_EXISTS), renames through MoveFileExW without
// MOVEFILE_REPLACE_EXISTING (so a taken name is refused and another volume
// answers ERROR_NOT_SAME_DEVICE), and tree walks that never enter a link or
// junction.
#include <windows.h>

#include <algorithm>

#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/win32/unique_handle.h"
#include "core/platform/win32/wide.h"

namespace quarn::platform {
namespace {

using win32::widen;

Status status_of(BOOL ok) { return ok ? success() : Status(last_error()); }

// A failed step of a copy; `creating` marks the target's own creation.
struct Failure {
  OsError error;
  bool creating = false;
};
using Outcome = std::optional<Failure>;

Failure fail_here() { return Failure{last_error(), false}; }
Failure fail_creating() { return Failure{last_error(), true}; }

// The names of a folder; a failed step is an error, not a short list.
Result<std::vector<std::string>> list_names(const std::string& folder) {
  auto dir = Dir::open(folder);
  if (!dir) return dir.error();
  std::vector<std::string> names;
  DirEntry entry;
  while (dir->next(entry)) names.push_back(entry.name);
  if (dir->failed()) return last_error();
  return names;
}

bool is_link(const Metadata& m) { return m.type == FileType::symlink; }
bool is_folder_link(const Metadata& m) { return is_link(m) && (m.mode & FILE_ATTRIBUTE_DIRECTORY); }

class Copier {
 public:
  explicit Copier(const CopyOptions& options) : options_(options) {}

  Outcome copy(const std::string& source, const Metadata& meta, const std::string& target) {
    if (meta.type == FileType::directory) return copy_dir(source, target);
    if (is_folder_link(meta)) {
      // A junction or folder link is made anew with the same reparse data.
      if (!CreateDirectoryExW(widen(source).c_str(), widen(target).c_str(), nullptr)) return fail_creating();
      return std::nullopt;
    }
    return copy_file(source, target);
  }

 private:
  bool stopped() const { return options_.watch && options_.watch->cancel.load(); }

  Outcome copy_file(const std::string& source, const std::string& target) {
    // The system's copy carries attributes and the last-write time, copies
    // a file link as a link, and never replaces what has the target's name.
    if (!CopyFileExW(widen(source).c_str(), widen(target).c_str(), nullptr, nullptr, nullptr,
                     COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK)) {
      const DWORD code = GetLastError();
      SetLastError(code);
      return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? fail_creating() : fail_here();
    }
    if (options_.watch) {
      options_.watch->entries += 1;
      if (auto meta = metadata(target, false)) options_.watch->bytes += meta->size;
    }
    if (options_.durable) {
      const win32::UniqueHandle h(CreateFileW(widen(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (!h.ok()) return fail_here();
      if (!FlushFileBuffers(h.get())) return Failure{last_error()};
    }
    return std::nullopt;
  }

  Outcome copy_dir(const std::string& source, const std::string& target) {
    // The source is read before the target exists, so a folder that cannot
    // be read leaves nothing behind.
    auto names = list_names(source);
    if (!names) return Failure{names.error()};
    if (!CreateDirectoryW(widen(target).c_str(), nullptr)) return fail_creating();
    for (const std::string& name : *names) {
      if (stopped()) return Failure{OsError{ERROR_CANCELLED}};
      const std::string from = join(source, name);
      auto meta = metadata(from, false);
      if (!meta) {
        if (options_.skip_unreadable) continue;
        return Failure{meta.error()};
      }
      Outcome inner = copy(from, *meta, join(target, name));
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

Status remove_item(const std::string& path, const Metadata& meta) {
  const std::wstring wide = widen(path);
  clear_read_only(wide, meta.mode);
  if (meta.type == FileType::directory) {
    auto names = list_names(path);
    if (!names) return names.error();
    for (const std::string& name : *names) {
      const std::string inner = join(path, name);
      auto inner_meta = metadata(inner, false);
      if (!inner_meta) return inner_meta.error();
      if (Status removed = remove_item(inner, *inner_meta); !removed) return removed;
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

Status create_dir(const std::string& path) { return status_of(CreateDirectoryW(widen(path).c_str(), nullptr)); }

Status create_file(const std::string& path, std::string_view content) {
  win32::UniqueHandle out(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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
  return status_of(MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0));
}

CopyResult copy_tree(const std::string& source, const std::string& target, const CopyOptions& options) {
  auto meta = metadata(source, false);
  if (!meta) return {CopyEnd::failed, meta.error()};
  Copier copier(options);
  Outcome outcome = copier.copy(source, *meta, target);
  if (!outcome) return {CopyEnd::copied, {}};
  if (outcome->creating && is_already_exists(outcome->error)) return {CopyEnd::taken, outcome->error};
  return {CopyEnd::failed, outcome->error};
}

bool is_cancelled(const OsError& error) { return error.code == ERROR_CANCELLED; }

Status remove_empty_dir(const std::string& path) { return status_of(RemoveDirectoryW(widen(path).c_str())); }

Status remove_tree(const std::string& path) {
  auto meta = metadata(path, false);
  if (!meta) return meta.error();
  return remove_item(path, *meta);
}

bool folder_within(const std::string& folder, std::uint64_t device, std::uint64_t inode) {
  // The real folder's own path (links resolved), then each folder above it.
  std::wstring real(32768, L'\0');
  {
    const win32::UniqueHandle h(CreateFileW(widen(folder).c_str(), FILE_READ_ATTRIBUTES,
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

}  // namespace quarn::platform

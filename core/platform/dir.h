// Reading folders: one handle per open folder, entries one by one in the
// order the file system gives them, and each entry's own metadata (links are
// never followed). Walks go relative to an open parent, so depth is never
// limited by path length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/error.h"
// Callers that walk folders join their names: join() lives with the other
// path rules.
#include "core/platform/path_parts.h"

namespace quarn::platform {

enum class FileType : std::uint8_t { unknown, regular, directory, symlink, other };

struct Timestamp {
  std::int64_t seconds = 0;  // since 1970-01-01 UTC; negative before it
  std::uint32_t nanoseconds = 0;
};

// An entry's own metadata: a symbolic link describes itself.
struct Metadata {
  FileType type = FileType::unknown;
  std::uint64_t size = 0;
  Timestamp modified;
  Timestamp created;         // zero where the file system keeps no birth time
  bool hidden_flag = false;  // the system's own hidden mark (none on POSIX; names with "." are the caller's rule)
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // permission bits; on Windows the file attributes
};

struct DirEntry {
  std::string name;                   // raw bytes as stored
  FileType type = FileType::unknown;  // as the listing reports it; unknown means "ask metadata"
};

class Dir {
 public:
  ~Dir();
  Dir(Dir&&) noexcept;
  Dir& operator=(Dir&&) = delete;
  Dir(const Dir&) = delete;

  static Result<Dir> open(const std::string& path);
  // A folder inside this one, without resolving the whole path again.
  Result<Dir> open_child(std::string_view name) const;

  // The next entry, skipping "." and ".."; false at the end or on a failed
  // step (the entries read so far stand). While one thread reads on, others
  // may ask about the entries already given out (the const members below).
  bool next(DirEntry& entry);
  // True when the last next() ended on a failed step rather than at the end.
  bool failed() const;

  // Metadata of an entry of this folder (or a relative path below it); a
  // final link is followed only when asked.
  Result<Metadata> metadata(std::string_view name, bool follow = false) const;

  // What a link of this folder points to: on POSIX the text the link
  // holds, as written (it may be relative, or lead nowhere); on Windows,
  // where a link holds no such text for every kind, the path it resolves to.
  Result<std::string> link_target(std::string_view name) const;

  struct Impl;  // the system's handle; opaque outside the platform files

 private:
  explicit Dir(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when `error` says the name is not there (any more).
bool is_not_found(const OsError& error);

// True when `error` says a path is not there, is not a folder (a link
// included) or is closed to this user: what a walk leaves out, as opposed
// to a lack of resources, which would leave it short.
bool is_out_of_reach(const OsError& error);

// Metadata of a path; `follow` decides whether a final link is followed.
Result<Metadata> metadata(const std::string& path, bool follow);

// The absolute path `path` resolves to, every link in it followed and no
// "." or ".." left.
Result<std::string> resolved_path(const std::string& path);

}  // namespace quarn::platform

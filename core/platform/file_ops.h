// Changing files and folders without ever overwriting: exclusive creation,
// renames that refuse a taken name, tree copies that keep links as links,
// recreate special files instead of reading them and keep modes and times,
// and tree removal. Walks go relative to open folders, so depth is never
// limited by path length, and links are never followed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/platform/error.h"

namespace quarn::platform {

// True when `error` says a name is already taken (by anything, a dangling
// link included).
bool is_already_exists(const OsError& error);

// True when a failed rename means the item must be copied and removed
// instead: it crosses file systems, or this file system cannot rename a
// folder without risking replacing something.
bool needs_copy(const OsError& error);

// Creates one folder whose parent exists; fails when the name is taken.
Status create_dir(const std::string& path);

// The same, for a folder of the program's own that file managers should not
// show: it gets the system's hidden mark where there is one (Windows), on
// top of the leading dot the caller gives its name.
Status create_hidden_dir(const std::string& path);

// Creates a new file holding `content` (readable by its owner only); fails
// when the name is taken, a dangling link included.
Status create_file(const std::string& path, std::string_view content);

// Renames `from` to `to`; fails with an already-exists error when anything
// has the name `to`, also when it appeared a moment ago.
Status rename_no_replace(const std::string& from, const std::string& to);

// Watches a copy while it runs, from another thread: the bytes and the
// non-folder entries written so far, and a flag that stops it. A stopped copy
// ends between two entries or between two chunks of a big file, removes the
// file it was writing and answers an error for which is_cancelled holds.
struct CopyWatch {
  std::atomic<bool> cancel{false};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<std::uint64_t> entries{0};
  // A pause after each chunk, so tests can stop a copy on its way on any
  // disk (set only by the test build); zero copies at full speed.
  unsigned pause_per_chunk_ms = 0;
};

// True for the error of a copy its watch stopped.
bool is_cancelled(const OsError& error);

struct CopyOptions {
  // An entry of a folder whose metadata cannot be read is left out (true) or
  // stops the copy with its error (false). (On Windows the folder's listing
  // itself describes each entry, so no entry is ever unreadable there.)
  bool skip_unreadable = true;
  // Every copied file and folder reaches the disk before the copy answers.
  bool durable = false;
  // Counts and may stop the copy; none when null.
  CopyWatch* watch = nullptr;
};

enum class CopyEnd {
  copied,
  taken,   // `target` was already taken; nothing was written
  failed,  // `error` says why; what was copied before stays
};

struct CopyResult {
  CopyEnd end = CopyEnd::copied;
  OsError error;
};

// Copies the item at `source` to the new name `target`, created
// exclusively. A folder is copied with everything in it and gets its mode
// and times once it is filled (so a read-only folder can be filled); a file
// with its contents, mode and times (a failed file is removed, never left
// short); a link as a link; a FIFO, socket or device is made anew, never
// opened. Set-user and set-group bits are not carried over.
CopyResult copy_tree(const std::string& source, const std::string& target, const CopyOptions& options);

// Removes `path`: a folder with everything in it, anything else (a link
// included) by its own name. Stops at the first failure.
Status remove_tree(const std::string& path);

// Removes the folder `path` only when it is empty; a folder that holds
// anything stays and the call fails with why.
Status remove_empty_dir(const std::string& path);

// True when the folder `folder` (links followed) is the folder with this
// device and inode (as `Metadata` gives them) or lies inside it, however the
// two are spelled. False as well when `folder` cannot be opened.
bool folder_within(const std::string& folder, std::uint64_t device, std::uint64_t inode);

}  // namespace quarn::platform

// transfer: copy or move items into a folder, each under its free target
// name, never into itself and never over anything.
#include <cstdint>
#include <optional>

#include "core/fs/file_ops.h"
#include "core/fs/free_name.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/path_parts.h"
#include "core/text/text.h"

namespace quarn::fs {

namespace {

// True when the item already lives in `dest`: its parent is spelled like
// `dest`, or is the same real folder reached another way.
bool already_in(const std::string& source, const std::string& dest) {
  std::optional<std::string> parent = platform::parent_path(source);
  if (!parent) return false;
  if (platform::same_path(*parent, dest)) return true;
  auto here = platform::metadata(*parent, true);
  auto there = platform::metadata(dest, true);
  return here && there && here->device == there->device && here->inode == there->inode;
}

// True when `dest` is the source or lies inside it, as spelled or as the
// real folders are (a link in `dest` can lead back into the source).
bool inside_itself(const std::string& source, const std::string& dest) {
  if (platform::same_or_inside(dest, source)) return true;
  auto own = platform::metadata(source, false);
  return own && own->type == platform::FileType::directory && platform::folder_within(dest, own->device, own->inode);
}

Attempt copy_to(const std::string& source, const std::string& target, const platform::CopyOptions& options) {
  platform::CopyResult copied = platform::copy_tree(source, target, options);
  switch (copied.end) {
    case platform::CopyEnd::copied: return {Attempt::Kind::made, {}};
    case platform::CopyEnd::taken: return {Attempt::Kind::taken, copied.error};
    case platform::CopyEnd::failed: break;
  }
  return {Attempt::Kind::failed, copied.error};
}

platform::Result<std::string> copy_item(const std::string& source, const std::string& dest, const std::string& name) {
  // Entries that cannot be read are left out of a copy: the source stays.
  const platform::CopyOptions options{.skip_unreadable = true, .durable = false};
  return create_at_free_name(dest, name, [&](const std::string& target) { return copy_to(source, target, options); });
}

// A move is a rename where the file system allows one. Otherwise the item is
// copied, and the source goes only when every entry of it reached the disk:
// an entry left out or failed keeps the whole source.
platform::Result<std::string> move_item(const std::string& source, const std::string& dest, const std::string& name) {
  const platform::CopyOptions options{.skip_unreadable = false, .durable = true};
  bool copied = false;
  auto target = create_at_free_name(dest, name, [&](const std::string& candidate) {
    platform::Status renamed = platform::rename_no_replace(source, candidate);
    copied = !renamed && platform::needs_copy(renamed.error());
    return copied ? copy_to(source, candidate, options) : attempt_of(renamed);
  });
  if (!target || !copied) return target;
  platform::Status removed = platform::remove_tree(source);  // a link goes, never what it points to
  if (!removed) return removed.error();
  return target;
}

}  // namespace

Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv) {
  std::uint32_t count = 0;
  for (const std::string& path : paths) {
    std::optional<std::string> name = platform::final_name(path);
    if (!name) return Error{"Bad path"};
    // A trailing separator must not make the system follow a final link.
    std::string source = platform::clean_path(path);
    if (mv && already_in(source, dest)) continue;
    if (inside_itself(source, dest)) return Error{"Can't put " + text::lossy_utf8(*name) + " inside itself"};

    auto target = mv ? move_item(source, dest, *name) : copy_item(source, dest, *name);
    if (!target) return Error{target.error().message()};
    ++count;
  }
  return count;
}

}  // namespace quarn::fs

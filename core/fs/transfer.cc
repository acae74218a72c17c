// transfer: copy or move items into a folder, each under its free target
// name, never into itself and never over anything.
#include <cstdint>
#include <optional>

#include "core/fs/file_ops.h"
#include "core/fs/free_name.h"
#include "core/platform/dir.h"
#include "core/platform/file_ops.h"
#include "core/platform/folder_scan.h"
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

platform::Result<std::string> copy_item(const std::string& source, const std::string& dest, const std::string& name,
                                        platform::CopyWatch* watch) {
  // Entries that cannot be read are left out of a copy: the source stays.
  const platform::CopyOptions options{.skip_unreadable = true, .durable = false, .watch = watch};
  return create_at_free_name(dest, name, [&](const std::string& target) { return copy_to(source, target, options); });
}

// A move is a rename where the file system allows one. Otherwise the item is
// copied, and the source goes only when every entry of it reached the disk:
// an entry left out or failed keeps the whole source.
platform::Result<std::string> move_item(const std::string& source, const std::string& dest, const std::string& name,
                                        platform::CopyWatch* watch) {
  const platform::CopyOptions options{.skip_unreadable = false, .durable = true, .watch = watch};
  bool copied = false;
  std::string tried;
  auto target = create_at_free_name(dest, name, [&](const std::string& candidate) {
    tried = candidate;
    platform::Status renamed = platform::rename_no_replace(source, candidate);
    copied = !renamed && platform::needs_copy(renamed.error());
    return copied ? copy_to(source, candidate, options) : attempt_of(renamed);
  });
  if (!target && copied && watch && platform::is_cancelled(target.error())) {
    // The whole source stays, so the half copy is only in the way.
    platform::remove_tree(tried);
  }
  if (!target || !copied) {
    // A rename moves the whole item at once: count what it held.
    if (target && watch) watch->entries += 1;
    return target;
  }
  platform::Status removed = platform::remove_tree(source);  // a link goes, never what it points to
  if (!removed) return removed.error();
  return target;
}

// 30000 as "30,000".
std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Adds the non-folder entries under `path` (or the item itself) and their
// sizes to the totals; what cannot be read adds nothing.
void add_totals(const std::string& path, Progress& progress) {
  auto own = platform::metadata(path, false);
  if (!own) return;
  if (own->type != platform::FileType::directory) {
    progress.items_total += 1;
    progress.bytes_total += own->size;
    return;
  }
  std::vector<std::string> folders = {path};
  while (!folders.empty() && !progress.cancelled()) {
    const std::string folder = std::move(folders.back());
    folders.pop_back();
    (void)platform::scan_folder(folder, [&](std::string_view name, platform::FileType type) {
      std::string inner = platform::join(folder, name);
      if (type == platform::FileType::directory) {
        folders.push_back(std::move(inner));
        return;
      }
      progress.items_total += 1;
      if (auto meta = platform::metadata(inner, false)) progress.bytes_total += meta->size;
    });
  }
}

Expected<std::uint32_t> run_transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv,
                                     Progress* progress) {
  std::uint32_t count = 0;
  for (const std::string& path : paths) {
    std::optional<std::string> name = platform::final_name(path);
    if (!name) return Error{"Bad path"};
    // A trailing separator must not make the system follow a final link.
    std::string source = platform::clean_path(path);
    if (mv && already_in(source, dest)) continue;
    if (inside_itself(source, dest)) return Error{"Can't put " + text::lossy_utf8(*name) + " inside itself"};

    platform::CopyWatch* watch = progress ? &progress->copy : nullptr;
    if (progress) {
      if (progress->cancelled()) return Error{cancelled_sentence(*progress, mv)};
      progress->set_current(text::lossy_utf8(*name));
    }
    auto target = mv ? move_item(source, dest, *name, watch) : copy_item(source, dest, *name, watch);
    if (!target) {
      if (progress && platform::is_cancelled(target.error())) return Error{cancelled_sentence(*progress, mv)};
      return Error{target.error().message()};
    }
    ++count;
    if (progress) {
      progress->items_done += 1;
      progress->add_done({source, *target});
    }
  }
  return count;
}

}  // namespace

Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv) {
  return run_transfer(paths, dest, mv, nullptr);
}

Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv,
                                 Progress& progress) {
  for (const std::string& path : paths) add_totals(platform::clean_path(path), progress);
  return run_transfer(paths, dest, mv, &progress);
}

std::string cancelled_sentence(const Progress& progress, bool mv) {
  return std::string(mv ? "Moved " : "Copied ") + grouped(progress.copy.entries.load()) + " of " +
         grouped(progress.items_total.load()) + " items; cancelled";
}

Expected<Done> move_back(const std::vector<DonePair>& pairs) {
  for (const DonePair& pair : pairs) {
    const std::string name = text::lossy_utf8(platform::final_name(pair.source).value_or(pair.source));
    platform::Status moved = platform::rename_no_replace(pair.target, pair.source);
    if (!moved && platform::needs_copy(moved.error())) {
      const platform::CopyOptions options{.skip_unreadable = false, .durable = true};
      platform::CopyResult copied = platform::copy_tree(pair.target, pair.source, options);
      if (copied.end == platform::CopyEnd::copied) {
        moved = platform::remove_tree(pair.target);
      } else {
        if (copied.end == platform::CopyEnd::failed) platform::remove_tree(pair.source);
        moved = copied.error;
      }
    }
    if (moved) continue;
    if (platform::is_already_exists(moved.error())) {
      return Error{"Can't move " + name + " back: something else is at " + text::lossy_utf8(pair.source) + " now."};
    }
    return Error{"Can't move " + name + " back: " + moved.error().message()};
  }
  return Done{};
}

}  // namespace quarn::fs

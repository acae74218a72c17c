// The four commands that change the local file system for the user: copy or
// move items into a folder, rename one item, create a folder, and move items
// to the trash. Each stops at its first failure without undoing what was
// done before it, and none ever overwrites or deletes anything it was not
// asked to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/fs/progress.h"

namespace quarn::fs {

// Copies (mv false) or moves the items into `dest`, each under its free
// target name, and answers how many were copied or moved. A move into the
// folder an item already lives in skips it uncounted; a move the file system
// cannot do as a rename is copied and the source removed only once the
// whole copy is safely written. Links are copied as links.
Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv);

// The same, counted in `progress` (totals first, from a walk of the
// sources, then each entry and byte as it is written, each item's source and
// target once it is done), and stopped when it is cancelled: between two
// entries or inside a big file, whose partly written copy is removed. The
// items done stay done; a move's item caught half copied keeps its source and
// loses the half copy. A stopped transfer answers the sentence of
// cancelled_sentence.
Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv,
                                 Progress& progress);

// "Copied 1,204 of 30,000 items; cancelled" (or "Moved ..."), from the entries
// counted in `progress`.
std::string cancelled_sentence(const Progress& progress, bool mv);

// Puts moved items back: each pair's target is renamed (or copied and
// removed, across file systems) to its source, never over anything; stops at
// the first failure, saying which item could not go back and why.
Expected<Done> move_back(const std::vector<DonePair>& pairs);

// Removes a folder made a moment ago, only while it is still empty.
Expected<Done> remove_new_folder(const std::string& path);

// Puts a trashed item back where it was, from the trash's record of it.
Expected<std::string> restore_trashed(const std::string& record);

// Renames the item in place and answers its new full path (as text).
Expected<std::string> rename_path(const std::string& path, const std::string& new_name);

// Creates the one folder `name` in `parent` and answers its full path (as
// text). The
// name is not checked: "a/b" addresses a nested folder, "/x" replaces parent.
Expected<std::string> make_dir(const std::string& parent, const std::string& name);

// Moves the items to the trash in order, stopping at the first failure.
Expected<Done> trash_paths(const std::vector<std::string>& paths);

// The same, counted in `progress` and stopped between two items when it is
// cancelled ("Moved 3 of 10 items to the trash; cancelled"); each item's
// pair is its path and the trash's record of it.
Expected<Done> trash_paths(const std::vector<std::string>& paths, Progress& progress);

}  // namespace quarn::fs

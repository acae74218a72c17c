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

namespace quarn::fs {

// Copies (mv false) or moves the items into `dest`, each under its free
// target name, and answers how many were copied or moved. A move into the
// folder an item already lives in skips it uncounted; a move the file system
// cannot do as a rename is copied and the source removed only once the
// whole copy is safely written. Links are copied as links.
Expected<std::uint32_t> transfer(const std::vector<std::string>& paths, const std::string& dest, bool mv);

// Renames the item in place and answers its new full path (as text).
Expected<std::string> rename_path(const std::string& path, const std::string& new_name);

// Creates the one folder `name` in `parent` and answers its full path (as
// text). The
// name is not checked: "a/b" addresses a nested folder, "/x" replaces parent.
Expected<std::string> make_dir(const std::string& parent, const std::string& name);

// Moves the items to the trash in order, stopping at the first failure.
Expected<Done> trash_paths(const std::vector<std::string>& paths);

}  // namespace quarn::fs

// Reading one folder's entry names and types in a single pass with the
// fewest system requests (open, read in large blocks, close), for walks that
// visit thousands of folders. Links are never followed; "." and ".." never
// appear.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/platform/dir.h"
#include "core/platform/error.h"

namespace quarn::platform {

using EntryVisitor = std::function<void(std::string_view name, FileType type)>;

// Calls `visit` for each entry of the folder at `path` (a final link in the
// path itself is followed), in the order the file system gives them; an
// entry whose type the listing leaves open is asked about on its own. Fails
// only when the folder cannot be opened; a failed read later ends the
// listing with the entries given so far.
Status scan_folder(const std::string& path, const EntryVisitor& visit);

}  // namespace quarn::platform

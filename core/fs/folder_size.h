// folder_size: the total length in bytes of everything under a folder.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/result.h"

namespace quarn::fs {

// Every non-folder entry counts with its own listed size (a link with the
// length of its target text, never what it points to); folders add nothing.
// Folders that cannot be listed are skipped silently; a missing path or a
// file gives 0. A total is exact or there is none: should the walk meet a
// folder it may list but not enter, or run out of what the system lends it
// (open handles, memory), the call fails with why.
Expected<std::uint64_t> folder_size(const std::string& path);

}  // namespace quarn::fs

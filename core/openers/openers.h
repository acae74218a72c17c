// Opening local files and folders in other programs: `openers` tells the
// page which programs to offer, `open_in` starts one of them on a path.
// Nothing is remembered between calls: the optional editors are looked for
// afresh each time, and a started program is never tracked.
#pragma once

#include <string>

#include "core/commands/reply.h"

namespace quarn::openers {

// [{"id","label"}, ...]: VS Code, T3 Code and Antigravity when installed,
// Terminal, File Explorer. Never fails.
Reply openers();

// Starts the program named by `target` on `path`; null, or why it could not.
Reply open_in(const std::string& target, const std::string& path);

// The folder a path is in: the path itself when it is a folder (links
// followed), otherwise its parent; a path without a parent stays itself.
std::string folder_of(const std::string& path);

}  // namespace quarn::openers

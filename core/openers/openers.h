// Opening local files and folders in other programs: `openers` tells the
// page which programs to offer, `open_in` starts one of them on a path.
// Nothing is remembered between calls: the optional editors are looked for
// afresh each time, and a started program is never tracked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/text/json.h"

namespace quarn::openers {

struct Opener {
  std::string_view id;     // the target name open_in takes
  std::string_view label;  // what the user reads
};

// VS Code, T3 Code and Antigravity when installed, Terminal, the file manager.
// Never fails.
std::vector<Opener> openers();

// {"id", "label"}
void write_json(text::JsonWriter& out, const Opener& opener);

// Starts the program named by `target` on `path`, or says why it could not.
Expected<Done> open_in(const std::string& target, const std::string& path);

// The folder a path is in: the path itself when it is a folder (links
// followed), otherwise its parent; a path without a parent stays itself.
std::string folder_of(const std::string& path);

}  // namespace quarn::openers

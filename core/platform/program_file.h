// The program's own file, for updating it: where it is, whether this user
// may replace it, replacing it in one step, and starting it anew in place of
// the running process. Defined in the folder of the target's system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/platform/error.h"

namespace quarn::platform {

// The system and processor a release is built for, as release manifests
// name them: "linux-x86_64", "windows-x86_64", ...
std::string_view release_target();

// The absolute path of the file this process was started from.
Result<std::string> program_path();

// Whether this user may create files in `folder` and rename them there.
bool can_write_folder(const std::string& folder);

// Whether users other than this one may create, remove or rename files in
// `folder` (it is group- or world-writable, or another user than this one
// or the administrator owns it): such a user could swap a file there between
// its check and its use.
bool others_may_write_folder(const std::string& folder);

// Puts `bytes` in place of the file at `path` so that the path names either
// the old file or the whole new one: the bytes go to a new file beside it,
// are synced, get the old file's mode and are renamed over it in one step.
// With `previous` given, the old file stays reachable there (an earlier
// file of that name is replaced). Where a running program's file cannot be
// replaced in one step (Windows), the old file is renamed to `previous` and
// the new one then takes its name: for that moment the path names nothing.
// On any failure the old file stays as it was, at `path`, and the new one
// is removed.
Status replace_file(const std::string& path, std::string_view bytes, const std::string& previous = {});

// Whether a file (or anything) exists at `path`, links not followed.
bool file_exists(const std::string& path);

// Renames `from` over `to` in one step (the same folder).
Status rename_over(const std::string& from, const std::string& to);

// Removes the file at `path`; a missing file is no failure.
Status remove_file(const std::string& path);

// Starts the program at `path` with `args` (its own name first) in place of
// this process, keeping its id and the environment it started with (see
// environment.h). Returns only on failure.
Status exec_program(const std::string& path, const std::vector<std::string>& args);

}  // namespace quarn::platform

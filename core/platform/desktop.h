// What the user's desktop offers for opening things: the program a file is
// associated with, the file manager, a terminal, an editor's command-line
// launcher, and where the optional editors are installed. Every call starts
// something detached (see launch.h) and answers as soon as it has started;
// what the started program does afterwards is never observed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::platform {

// Why a program could not be started, as the user reads it; nothing when
// it started.
using LaunchFailure = std::optional<std::string>;

// Opens `path` with the program the desktop associates with it; a folder
// is shown in the file manager.
LaunchFailure open_with_default(const std::string& path);

// Shows the item at `path` selected in its folder in the file manager.
LaunchFailure show_in_file_manager(const std::string& path);

// What the user knows the file manager as, for the openers' list.
std::string_view file_manager_name();

// Opens the user's terminal in `folder` (empty: wherever it likes), running
// `command` when it is not empty and the user's shell otherwise. Each
// terminal the desktop may have is tried in turn; the last one's failure is
// the answer when none starts.
LaunchFailure open_terminal(const std::string& folder, const std::vector<std::string>& command);

// Starts a program's command-line launcher (the editor's "code") with
// `args`. Where launchers are scripts that only the command interpreter
// runs, it starts them that way, without a console window.
LaunchFailure run_launcher(const std::string& program, const std::vector<std::string>& args);

enum class Editor { t3code, antigravity };

// The installed program of an optional editor, or nothing.
std::optional<std::string> find_editor(Editor which);

}  // namespace quarn::platform

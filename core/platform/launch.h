// Starting a program that lives on by itself: editors, terminals, the file
// manager. It is never waited for and never tracked; only a start that
// fails (no such program, not executable, not a program at all) is
// reported, at once, as the system's error.
#pragma once

#include <string>
#include <vector>

#include "core/platform/error.h"

namespace quarn::platform {

struct LaunchRequest {
  std::string program;            // a name looked up on PATH, or a path
  std::vector<std::string> args;  // the arguments after the program name
  std::string working_folder;     // empty: this process's own
};

// Starts the program detached: its standard streams on the null device, in
// a session of its own, with no descriptor of ours and with default signal
// handling. Answers as soon as the program runs. A finished program is
// reaped, so none is ever left behind as a zombie.
Status launch_detached(const LaunchRequest& request);

// The same lookup the launch does: the full path of the executable file
// `name` on PATH, or nothing. A name with a "/" is not looked up.
std::string find_on_path(const std::string& name);

}  // namespace quarn::platform

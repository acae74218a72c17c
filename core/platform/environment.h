// Variables a host sets for the libraries it runs on (a window host for its
// toolkit and web engine) must not reach the programs started for the user:
// an editor or a terminal gets the environment this process started with.
// Only POSIX hosts set any; the Windows host sets none.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarn::platform {

// Sets `name` to `value` for this process and the helper processes its
// libraries start, but not for the user's programs: every launch for the
// user (launch_detached, the desktop's handlers, a restart) gets the value
// the variable had before, or none. Call it at start, before any other
// thread runs: the environment is not safe to change while one reads it.
void set_for_own_processes(const std::string& name, const std::string& value);

struct UserVariable {
  std::string name;
  std::optional<std::string> value;  // none: unset for the user's programs
};

// Each variable set_for_own_processes changed, as the user's programs get it.
std::vector<UserVariable> user_variables();

// This process's environment as "NAME=value" strings, with every variable
// set_for_own_processes changed put back as it was.
std::vector<std::string> user_environment();

}  // namespace quarn::platform

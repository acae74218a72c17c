// POSIX: setenv(3), with what each changed variable held before.
#include "core/platform/environment.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace quarn::platform {
namespace {

// Each variable changed through set_for_own_processes, once, with the value it held before its
// first change (nullopt when it was unset).
std::vector<UserVariable>& changed() {
  static std::vector<UserVariable> variables;
  return variables;
}

bool was_changed(std::string_view name) {
  for (const UserVariable& variable : changed()) {
    if (variable.name == name) return true;
  }
  return false;
}

}  // namespace

void set_for_own_processes(const std::string& name, const std::string& value) {
  // Only the first change is recorded, so later ones keep the value from before any change.
  if (!was_changed(name)) {
    const char* before = std::getenv(name.c_str());
    changed().push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
  }
  setenv(name.c_str(), value.c_str(), 1);
}

std::vector<UserVariable> user_variables() { return changed(); }

// The current environment with every changed name dropped, then each original value put back; one
// that was unset stays absent. PATH changed from "/bin" to "/x" gives "PATH=/bin".
std::vector<std::string> user_environment() {
  std::vector<std::string> entries;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry(*e);
    if (!was_changed(entry.substr(0, entry.find('=')))) entries.emplace_back(entry);
  }
  for (const UserVariable& variable : changed()) {
    if (variable.value) entries.push_back(variable.name + "=" + *variable.value);
  }
  return entries;
}

}  // namespace quarn::platform

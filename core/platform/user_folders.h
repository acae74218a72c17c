// The user's folders: the profile (home) folder, the standard folders as
// the desktop's settings name them (the XDG user folders, often localised:
// "Schreibtisch", "Téléchargements"), and the volumes a desktop shows the
// user.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace quarn::platform {

// The profile folder as the environment names it, as text. Unset or empty
// (which names no folder) fails with "environment variable not found"; a
// value that is not text with "environment variable was not valid unicode: "
// followed by the value quoted, its bytes that are not text escaped.
Expected<std::string> profile_folder();

enum class UserFolder { desktop, downloads, documents, pictures };

// The folder the user's settings name, or nothing when they name none. The
// settings are read once per process (the desktop library keeps them).
std::optional<std::string> user_folder(UserFolder which);

// A volume the sidebar lists among the drives: its label and its root.
struct Volume {
  std::string name;
  std::string path;
};

// The volumes a user browses from: on Windows every drive letter from A to Z
// whose root answers (named "C:", its root C:\ itself); on a POSIX desktop "/" first, then
// the mounts a file manager would show (removable media, user mounts under
// the home folder) in the system's mount order, each once.
std::vector<Volume> volumes();

}  // namespace quarn::platform

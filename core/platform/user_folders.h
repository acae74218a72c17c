// The user's folders: the profile (home) folder, the standard folders as
// the desktop's settings name them (the XDG user folders, often localised:
// "Schreibtisch", "Téléchargements"), and the mounted volumes a desktop shows
// the user.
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

// Mount points a desktop would show (removable media, user mounts under the
// home folder), in the system's mount order; never the system's own mounts.
std::vector<std::string> shown_mounts();

}  // namespace quarn::platform

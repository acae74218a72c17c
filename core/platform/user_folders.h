// The user's standard folders as the desktop's settings name them (the XDG
// user folders, often localised: "Schreibtisch", "Téléchargements"), and the
// mounted volumes a desktop shows the user.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarn::platform {

enum class UserFolder { desktop, downloads, documents, pictures };

// The folder the user's settings name, or nothing when they name none. The
// settings are read once per process (the desktop library keeps them).
std::optional<std::string> user_folder(UserFolder which);

// Mount points a desktop would show (removable media, user mounts under the
// home folder), in the system's mount order; never the system's own mounts.
std::vector<std::string> shown_mounts();

}  // namespace quarn::platform

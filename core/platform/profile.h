// Which environment variable names the user's profile folder (the home
// folder), where the SSH configuration and the Downloads folder live.
// Defined in the folder of the target's system: "HOME", or "USERPROFILE".
#pragma once

namespace quarn::platform {

extern const char* const kProfileVariable;

}  // namespace quarn::platform

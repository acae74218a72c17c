// Which environment variable names the user's profile folder (the home
// folder), where the SSH configuration and the Downloads folder live.
#pragma once

namespace quarn::platform {

#if defined(_WIN32)
inline constexpr const char* kProfileVariable = "USERPROFILE";
#else
inline constexpr const char* kProfileVariable = "HOME";
#endif

}  // namespace quarn::platform

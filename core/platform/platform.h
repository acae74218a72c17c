// Which operating system this build targets, for the few places outside this
// folder that must say so (the bridge tells the page; paths differ there).
#pragma once

#include <string_view>

namespace quarn::platform {

#if defined(_WIN32)
inline constexpr std::string_view kName = "windows";
#else
inline constexpr std::string_view kName = "linux";
#endif

}  // namespace quarn::platform

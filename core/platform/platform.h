// Which operating system this build targets, for the few places outside this
// folder that must say so (the bridge tells the page; paths differ there).
// Defined in the folder of the target's system.
#pragma once

#include <string_view>

namespace quarn::platform {

// "linux" or "windows".
extern const std::string_view kName;

}  // namespace quarn::platform

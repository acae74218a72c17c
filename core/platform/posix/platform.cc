// POSIX: this build runs on Linux.
#include "core/platform/platform.h"

namespace quarn::platform {

const std::string_view kName = "linux";

}  // namespace quarn::platform

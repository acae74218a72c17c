// Windows: this build runs on Windows.
#include "core/platform/platform.h"

namespace quarn::platform {

const std::string_view kName = "windows";

}  // namespace quarn::platform

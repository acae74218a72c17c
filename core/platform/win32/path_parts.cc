// Windows: "\" and "/" separate, "\" is written, drives and shares are roots.
#include "core/platform/path_parts.h"

namespace quarn::platform {

const PathStyle kNativePathStyle = PathStyle::windows;

}  // namespace quarn::platform

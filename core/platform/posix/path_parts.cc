// POSIX: paths are "/"-separated byte strings.
#include "core/platform/path_parts.h"

namespace quarn::platform {

const PathStyle kNativePathStyle = PathStyle::posix;

}  // namespace quarn::platform

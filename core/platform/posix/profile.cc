// POSIX: the profile folder is the home folder.
#include "core/platform/profile.h"

namespace quarn::platform {

const char* const kProfileVariable = "HOME";

}  // namespace quarn::platform

// Windows: handles have no per-process soft limit to raise; a walk is bound
// only by memory, so there is nothing to ask for at start.
#include "core/platform/resources.h"

namespace quarn::platform {

void raise_open_file_limit() {}

}  // namespace quarn::platform

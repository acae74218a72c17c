// Windows: the list of handlers is not read yet, so the menu offers none;
// a file still opens with its associated program.
#include "core/platform/apps.h"

namespace quarn::platform {

std::vector<Application> applications_for(const std::string&) { return {}; }

LaunchFailure launch_application(const std::string&, const std::string&) {
  return "Choosing an application is not available on this system yet.";
}

}  // namespace quarn::platform

// The applications the desktop has registered for a type of file, and
// starting one of them on a file. The file is handed over as a file object
// (a URI list where the application takes URIs), never inside a command line
// for a shell.
#pragma once

#include <string>
#include <vector>

#include "core/platform/desktop.h"

namespace quarn::platform {

struct Application {
  std::string id;    // the desktop's handle for it ("org.example.Editor.desktop")
  std::string name;  // what the user reads
  bool is_default = false;
};

// The applications registered for the type of the file at `path`, the
// default one first; empty when the type has none or the file is gone.
std::vector<Application> applications_for(const std::string& path);

// Starts the application `id` on the file at `path`.
LaunchFailure launch_application(const std::string& id, const std::string& path);

}  // namespace quarn::platform

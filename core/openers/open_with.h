// "Open With": the applications the desktop offers for one file, the
// default first, and starting one of them on it.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/text/json.h"

namespace quarn::openers {

struct Application {
  std::string id;  // what open_with takes
  std::string name;
  bool is_default = false;
};

// The applications for the file at `path`; a path that is not a full path
// of an existing item is refused.
Expected<std::vector<Application>> applications(const std::string& path);

// {"id", "name", "default"}
void write_json(text::JsonWriter& out, const Application& app);

// Starts the application `id` on the file at `path`.
Expected<Done> open_with(const std::string& id, const std::string& path);

}  // namespace quarn::openers

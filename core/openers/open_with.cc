#include "core/openers/open_with.h"

#include <optional>

#include "core/platform/apps.h"
#include "core/platform/dir.h"
#include "core/platform/path_parts.h"

namespace quarn::openers {
namespace {

// Only an existing item named by its full path goes to another program: a
// relative path would be read against wherever that program starts.
std::optional<Error> refuse(const std::string& path) {
  if (path.find('\0') != std::string::npos || !platform::is_absolute(path)) return Error{"Not a full path: " + path};
  if (!platform::metadata(path, false)) return Error{"Can't open " + path + ": it no longer exists"};
  return std::nullopt;
}

}  // namespace

Expected<std::vector<Application>> applications(const std::string& path) {
  if (auto refusal = refuse(path)) return *refusal;
  std::vector<Application> out;
  for (auto& app : platform::applications_for(path)) out.push_back({app.id, app.name, app.is_default});
  return out;
}

void write_json(text::JsonWriter& out, const Application& app) {
  out.open_object();
  out.key("id").string(app.id);
  out.key("name").string(app.name);
  out.key("default").boolean(app.is_default);
  out.close_object();
}

Expected<Done> open_with(const std::string& id, const std::string& path) {
  if (auto refusal = refuse(path)) return *refusal;
  if (id.empty()) return Error{"No application was chosen"};
  if (auto failure = platform::launch_application(id, path)) return Error{*failure};
  return Done{};
}

}  // namespace quarn::openers

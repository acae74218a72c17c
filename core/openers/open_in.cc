// open_in: one row per target name, each starting its program on the path.
// How a program is started (directly, through the desktop, in a terminal)
// is the platform's business; the rows say only which program and with what.
#include <optional>
#include <string_view>

#include "core/openers/openers.h"
#include "core/platform/desktop.h"
#include "core/platform/dir.h"
#include "core/platform/launch.h"
#include "core/platform/path_parts.h"

namespace quarn::openers {
namespace {

using Failure = std::optional<std::string>;

Failure launched(const platform::Status& status) {
  if (status) return std::nullopt;
  return status.error().message();
}

// An editor reads an argument that starts like an option as one of its own
// ("--install-extension=..."), so editors get only full paths, which never
// do; VS Code's launcher is also told where its options end.
Failure not_full(const std::string& path) {
  if (platform::is_absolute(path)) return std::nullopt;
  return "Not a full path: " + path;
}

Failure open_vscode(const std::string& path) {
  if (Failure failure = not_full(path)) return failure;
  return platform::run_launcher("code", {"--", path});
}

Failure open_t3code(const std::string& path) {
  if (Failure failure = not_full(path)) return failure;
  auto program = platform::find_editor(platform::Editor::t3code);
  if (!program) return "T3 Code isn't installed";
  return launched(platform::launch_detached({*program, {folder_of(path)}}));
}

Failure open_antigravity(const std::string& path) {
  if (Failure failure = not_full(path)) return failure;
  auto program = platform::find_editor(platform::Editor::antigravity);
  if (!program) return "Antigravity isn't installed";
  return launched(platform::launch_detached({*program, {path}}));
}

Failure open_terminal(const std::string& path) { return platform::open_terminal(folder_of(path), {}); }

Failure open_explorer(const std::string& path) {
  auto meta = platform::metadata(path, true);
  if (meta && meta->type == platform::FileType::directory) return platform::open_with_default(path);
  return platform::show_in_file_manager(path);
}

Failure open_default(const std::string& path) { return platform::open_with_default(path); }

// The solution file's extension is compared exactly: App.SLN is not one,
// and neither is a file named ".sln".
bool is_solution(std::string_view name) {
  auto dot = name.rfind('.');
  return name != ".." && dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "sln";
}

// The first solution file in the folder's own order opens with the
// program associated with solutions.
Failure open_visualstudio(const std::string& path) {
  auto dir = platform::Dir::open(path);
  if (!dir) return dir.error().message();
  platform::DirEntry entry;
  while (dir->next(entry)) {
    if (is_solution(entry.name)) return platform::open_with_default(platform::join(path, entry.name));
  }
  return "No .sln file in this folder";
}

struct Target {
  std::string_view name;
  Failure (*open)(const std::string& path);
};

constexpr Target kTargets[] = {
    {"vscode", open_vscode},
    {"t3code", open_t3code},
    {"antigravity", open_antigravity},
    {"terminal", open_terminal},
    {"explorer", open_explorer},
    {"default", open_default},
    {"visualstudio", open_visualstudio},
};

}  // namespace

Expected<Done> open_in(const std::string& target, const std::string& path) {
  for (const Target& t : kTargets) {
    if (t.name != target) continue;
    if (Failure failure = t.open(path)) return Error{std::move(*failure)};
    return Done{};
  }
  return Error{"Unknown opener " + target};
}

}  // namespace quarn::openers

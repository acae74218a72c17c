// The git probe behind `project_info`: for each requested folder its project
// kind and the state of its git working copy, from up to six runs of the
// git program, one thread per folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text/json.h"

namespace quarn::projects {

// One folder's record, its fields in the order they are written.
struct ProjectInfo {
  std::string path;  // as requested
  std::optional<std::string> kind;
  bool git = false;
  std::optional<std::string> branch;
  std::uint32_t dirty = 0;
  std::optional<double> last_commit;
  std::optional<std::string> remote;
  std::uint32_t ahead = 0;
};

// The record of one folder; git runs only when the folder has its own ".git".
ProjectInfo probe_folder(const std::string& folder);

// {"path", "kind", "git", "branch", "dirty", "last_commit", "remote",
// "ahead"}; absent texts and times are null.
void write_json(text::JsonWriter& out, const ProjectInfo& info);

// The command: one record per path, in request order; none at all when the
// system has no thread to spare for one of them.
std::vector<ProjectInfo> project_info(const std::vector<std::string>& paths);

}  // namespace quarn::projects

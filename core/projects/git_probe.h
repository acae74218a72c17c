// The git probe behind `project_info`: for each requested folder its project
// kind and the state of its git working copy, from a few runs of the git
// program, one thread per folder.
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
  // Commits of the upstream branch, as last fetched, that HEAD lacks.
  std::uint32_t behind = 0;
  // True when git was asked but its answers cannot be trusted: a run hit the
  // time limit, or status itself gave no answer (git missing, or refusing
  // the repository). `dirty` 0 and `remote` null then say nothing about the
  // working copy, and the page must not show it as clean or unbacked.
  bool git_unknown = false;
};

// The record of one folder; git runs only when the folder has its own ".git".
ProjectInfo probe_folder(const std::string& folder);

// {"path", "kind", "git", "branch", "dirty", "last_commit", "remote",
// "ahead", "behind", "git_unknown"}; absent texts and times are null.
void write_json(text::JsonWriter& out, const ProjectInfo& info);

// The command: one record per path, in request order; none at all when the
// system has no thread to spare for one of them.
std::vector<ProjectInfo> project_info(const std::vector<std::string>& paths);

}  // namespace quarn::projects

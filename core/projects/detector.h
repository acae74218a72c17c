// The project detector: is a folder a software project, and of what kind?
// It looks only at the names directly inside the folder; it never opens a
// file and never descends.
#pragma once

#include <optional>
#include <string>

#include "core/platform/dir.h"

namespace quarn::projects {

// The kind label ("Rust", "Node", ..., ".NET", "Git"), or nothing.
std::optional<std::string> detect_project(const std::string& folder);

// The same for a folder already reachable as `name` inside an open parent,
// which saves resolving the whole path again (listings use this).
std::optional<std::string> detect_project(const platform::Dir& parent, const std::string& name,
                                          const std::string& full_path);

}  // namespace quarn::projects

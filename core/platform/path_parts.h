// Paths taken apart by the platform's rules: the final name, the parent, and
// comparisons component by component, exactly as written (case-sensitive;
// links and ".." are never resolved). On POSIX the separator is "/";
// repeated and trailing separators and "." components do not change which
// item a path names, so they are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::platform {

struct PathComponents {
  std::string root;                // "/" for an absolute path, empty for a relative one
  std::vector<std::string> names;  // the components after the root
};

PathComponents split_path(std::string_view path);

// The path rebuilt from its components: "/a//b/" becomes "/a/b". System
// calls get this form, so a trailing separator never makes a final link be
// followed.
std::string clean_path(std::string_view path);

// The last component, or nothing for a root ("/"), an empty path, or a path
// ending in "..".
std::optional<std::string> final_name(std::string_view path);

// The path without its last component, or nothing when it has none ("/").
std::optional<std::string> parent_path(std::string_view path);

bool same_path(std::string_view a, std::string_view b);

// True when `inner` equals `outer` or lies inside it.
bool same_or_inside(std::string_view inner, std::string_view outer);

// True when `path` names its item on its own, whatever folder it is joined to.
bool is_absolute(std::string_view path);

}  // namespace quarn::platform

// Paths taken apart and put together by the rules of a path flavour: the
// final name, the parent, joining, and comparisons component by component,
// exactly as written (case-sensitive; links and ".." are never resolved).
// Repeated and trailing separators and "." components do not change which
// item a path names, so they are ignored.
//
// Both flavours exist in every build, so both are tested everywhere; the
// commands use the build's own, the default argument:
//   posix    "/" separates; a backslash is an ordinary character of a name.
//            Root: "/".
//   windows  "\" and "/" both separate, "\" is written. Roots: a drive "C:\",
//            a share "\\server\share\", and, still relative to the current
//            folder or drive, "C:" and "\".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::platform {

enum class PathStyle : unsigned char { posix, windows };

// The flavour of the target's system, defined in its folder.
extern const PathStyle kNativePathStyle;

struct PathComponents {
  std::string root;                // as above, the separator written as the flavour's own; empty when relative
  std::vector<std::string> names;  // the components after the root
};

PathComponents split_path(std::string_view path, PathStyle style = kNativePathStyle);

// `folder` and `name` with the separator between them, unless the folder
// already ends with one: "C:" and "x" give "C:\x", "C:\" and "x" "C:\x".
std::string join(std::string_view folder, std::string_view name, PathStyle style = kNativePathStyle);

// The path rebuilt from its components: "/a//b/" becomes "/a/b". System
// calls get this form, so a trailing separator never makes a final link be
// followed.
std::string clean_path(std::string_view path, PathStyle style = kNativePathStyle);

// The last component, or nothing for a root ("/"), an empty path, or a path
// ending in "..".
std::optional<std::string> final_name(std::string_view path, PathStyle style = kNativePathStyle);

// The path without its last component, or nothing when it has none ("/").
std::optional<std::string> parent_path(std::string_view path, PathStyle style = kNativePathStyle);

bool same_path(std::string_view a, std::string_view b, PathStyle style = kNativePathStyle);

// True when `inner` equals `outer` or lies inside it.
bool same_or_inside(std::string_view inner, std::string_view outer, PathStyle style = kNativePathStyle);

// True when `path` names its item on its own, whatever folder it is joined to.
bool is_absolute(std::string_view path, PathStyle style = kNativePathStyle);

}  // namespace quarn::platform

// Both path flavours, on every system: only the native one differs by build
// (posix/path_parts.cc, win32/path_parts.cc).
#include "core/platform/path_parts.h"

namespace quarn::platform {
namespace {

bool is_separator(char c, PathStyle style) { return c == '/' || (style == PathStyle::windows && c == '\\'); }

char preferred_separator(PathStyle style) { return style == PathStyle::windows ? '\\' : '/'; }

bool is_drive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The first component at `at` (a run of non-separators); `at` moves past it
// and the separators after it.
std::string_view next_name(std::string_view path, size_t& at, PathStyle style) {
  const size_t start = at;
  while (at < path.size() && !is_separator(path[at], style)) ++at;
  std::string_view name = path.substr(start, at - start);
  while (at < path.size() && is_separator(path[at], style)) ++at;
  return name;
}

// The root as it is written back, and how many bytes of `path` it spans.
// Windows roots: "C:\" (a drive), "C:" (that drive's current folder, so
// relative), "\\server\share\" (a share), "\" (the current drive's root).
std::string_view::size_type split_root(std::string_view path, PathStyle style, std::string& root) {
  const char sep = preferred_separator(style);
  if (style == PathStyle::posix) {
    if (path.empty() || path.front() != '/') return 0;
    root = "/";
    return 1;
  }
  if (is_drive(path)) {
    root = path.substr(0, 2);
    if (path.size() == 2 || !is_separator(path[2], style)) return 2;
    root.push_back(sep);
    return 3;
  }
  if (path.empty() || !is_separator(path.front(), style)) return 0;
  if (path.size() > 2 && is_separator(path[1], style) && !is_separator(path[2], style)) {
    size_t at = 2;
    const std::string_view server = next_name(path, at, style);
    const std::string_view share = next_name(path, at, style);
    root = std::string(2, sep) + std::string(server) + sep;
    if (!share.empty()) root += std::string(share) + sep;
    return at;
  }
  root = std::string(1, sep);
  return 1;
}

std::string build(const PathComponents& parts, size_t count, PathStyle style) {
  std::string out = parts.root;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back(preferred_separator(style));
    out += parts.names[i];
  }
  return out;
}

}  // namespace

PathComponents split_path(std::string_view path, PathStyle style) {
  PathComponents parts;
  size_t at = split_root(path, style, parts.root);
  while (at < path.size()) {
    std::string_view name = next_name(path, at, style);
    // Empty where separators repeat: next_name has stepped over them.
    if (!name.empty() && name != ".") parts.names.emplace_back(name);
  }
  return parts;
}

std::string join(std::string_view folder, std::string_view name, PathStyle style) {
  std::string out;
  out.reserve(folder.size() + 1 + name.size());
  out.append(folder);
  if (folder.empty() || !is_separator(folder.back(), style)) out.push_back(preferred_separator(style));
  out.append(name);
  return out;
}

std::string clean_path(std::string_view path, PathStyle style) {
  PathComponents parts = split_path(path, style);
  std::string out = build(parts, parts.names.size(), style);
  return out.empty() ? std::string(".") : out;
}

std::optional<std::string> final_name(std::string_view path, PathStyle style) {
  PathComponents parts = split_path(path, style);
  if (parts.names.empty() || parts.names.back() == "..") return std::nullopt;
  return parts.names.back();
}

std::optional<std::string> parent_path(std::string_view path, PathStyle style) {
  PathComponents parts = split_path(path, style);
  if (parts.names.empty()) return std::nullopt;
  std::string parent = build(parts, parts.names.size() - 1, style);
  return parent.empty() ? std::string(".") : parent;
}

bool same_path(std::string_view a, std::string_view b, PathStyle style) {
  PathComponents pa = split_path(a, style), pb = split_path(b, style);
  return pa.root == pb.root && pa.names == pb.names;
}

bool same_or_inside(std::string_view inner, std::string_view outer, PathStyle style) {
  PathComponents in = split_path(inner, style), out = split_path(outer, style);
  if (in.root != out.root || in.names.size() < out.names.size()) return false;
  for (size_t i = 0; i < out.names.size(); ++i) {
    if (in.names[i] != out.names[i]) return false;
  }
  return true;
}

bool is_absolute(std::string_view path, PathStyle style) {
  std::string root;
  split_root(path, style, root);
  if (style == PathStyle::posix) return !root.empty();
  // "C:" and "\" still depend on the current folder or drive.
  return root.size() > 2;
}

}  // namespace quarn::platform

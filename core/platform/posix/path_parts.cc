// POSIX: paths are "/"-separated byte strings.
#include "core/platform/path_parts.h"

namespace quarn::platform {

PathComponents split_path(std::string_view path) {
  PathComponents parts;
  if (is_absolute(path)) parts.root = "/";
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view name = path.substr(start, end - start);
    if (!name.empty() && name != ".") parts.names.emplace_back(name);
    start = end + 1;
  }
  return parts;
}

namespace {

std::string build(const std::string& root, const std::vector<std::string>& names, size_t count) {
  std::string out = root;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back('/');
    out += names[i];
  }
  return out;
}

}  // namespace

std::string clean_path(std::string_view path) {
  PathComponents parts = split_path(path);
  std::string out = build(parts.root, parts.names, parts.names.size());
  return out.empty() ? std::string(".") : out;
}

std::optional<std::string> final_name(std::string_view path) {
  PathComponents parts = split_path(path);
  if (parts.names.empty() || parts.names.back() == "..") return std::nullopt;
  return parts.names.back();
}

std::optional<std::string> parent_path(std::string_view path) {
  PathComponents parts = split_path(path);
  if (parts.names.empty()) return std::nullopt;
  std::string parent = build(parts.root, parts.names, parts.names.size() - 1);
  return parent.empty() ? std::string(".") : parent;
}

bool same_path(std::string_view a, std::string_view b) {
  PathComponents pa = split_path(a), pb = split_path(b);
  return pa.root == pb.root && pa.names == pb.names;
}

bool same_or_inside(std::string_view inner, std::string_view outer) {
  PathComponents in = split_path(inner), out = split_path(outer);
  if (in.root != out.root || in.names.size() < out.names.size()) return false;
  for (size_t i = 0; i < out.names.size(); ++i) {
    if (in.names[i] != out.names[i]) return false;
  }
  return true;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

}  // namespace quarn::platform

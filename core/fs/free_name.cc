// The free target name: numbered forms and the create-until-free loop.
#include "core/fs/free_name.h"

#include "core/platform/dir.h"
#include "core/platform/file_ops.h"

namespace quarn::fs {

std::string numbered_name(std::string_view name, std::uint64_t n) {
  std::string number = " (" + std::to_string(n) + ")";
  size_t dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0) return std::string(name) + number;
  return std::string(name.substr(0, dot)) + number + std::string(name.substr(dot));
}

Attempt attempt_of(const platform::Status& status) {
  if (status) return {Attempt::Kind::made, {}};
  if (platform::is_already_exists(status.error())) return {Attempt::Kind::taken, status.error()};
  return {Attempt::Kind::failed, status.error()};
}

platform::Result<std::string> create_at_free_name(std::string_view folder, std::string_view name,
                                                  const CreateStep& create) {
  // An empty folder names no folder: the step gets the empty path and the
  // system's answer to it, where joining would quietly make it "/".
  auto in_folder = [&](std::string_view leaf) { return folder.empty() ? std::string() : platform::join(folder, leaf); };
  std::string candidate = in_folder(name);
  for (std::uint64_t n = 2;; ++n) {
    Attempt attempt = create(candidate);
    if (attempt.kind == Attempt::Kind::made) return candidate;
    if (attempt.kind == Attempt::Kind::failed) return attempt.error;
    // A step that can never succeed (a folder path the system reads short,
    // a file system that answers every name as taken) would otherwise spin
    // for ever; this many copies of one name are no real folder.
    if (n > kMostNumberedForms) return attempt.error;
    candidate = in_folder(numbered_name(name, n));
  }
}

}  // namespace quarn::fs

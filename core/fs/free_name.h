// The free target name: the first of a name and its numbered forms
// (report.tar.gz, report.tar (2).gz, report.tar (3).gz, ...) that can be
// taken in a folder. Taking a name is the create step itself, done
// exclusively, so something that appears at a name between two looks is
// never overwritten: the step reports the name taken and the next form is
// tried. A dangling link holds its name like anything else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/platform/error.h"

namespace quarn::fs {

// `name` with " (n)" before its extension. The extension is the text after
// the last "." unless that dot is the first character: .config → .config (2),
// notes. → notes (2). (an empty extension), ".." → .. (2).
std::string numbered_name(std::string_view name, std::uint64_t n);

// What one create step made of a candidate path.
struct Attempt {
  enum class Kind { made, taken, failed };
  Kind kind = Kind::made;
  platform::OsError error;  // when failed
};

// An exclusive create's status as an attempt: "already exists" is taken.
Attempt attempt_of(const platform::Status& status);

using CreateStep = std::function<Attempt(const std::string& path)>;

// The highest number a numbered form gets.
inline constexpr std::uint64_t kMostNumberedForms = 100000;

// Runs `create` on `folder` joined with `name`, then with its numbered
// forms for n = 2, 3, ... until a step does not answer taken. Gives the path
// the step made, or the step's failure; when even the form numbered
// kMostNumberedForms is taken, the "already exists" error of that step.
platform::Result<std::string> create_at_free_name(std::string_view folder, std::string_view name,
                                                  const CreateStep& create);

}  // namespace quarn::fs

// A copy of Quarn's stand-in program "installed" in a folder of its own, as
// the install and update cases start from: version 1.0.0 as quarn.exe in a
// scratch folder, to run and to look at.
#pragma once

#include <string>
#include <vector>

#include "core/platform/process.h"
#include "tests/windows/scratch.h"

namespace quarn::testing {

struct Installed {
  Scratch tmp;
  std::string folder = tmp / "app";
  std::string program = folder + "\\quarn.exe";
  std::string old_bytes = read_file(QUARN_PROGRAM_OLD);
  std::string new_bytes = read_file(QUARN_PROGRAM_NEW);

  Installed();

  // Runs the installed program with `args`, for at most a minute.
  platform::SpawnResult run(std::vector<std::string> args) const;

  // The names in the program's folder, besides the program.
  std::vector<std::string> others() const;
};

}  // namespace quarn::testing

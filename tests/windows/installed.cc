/*
 * Sets up the old program as quarn.exe in a scratch app folder when constructed, then lets a case
 * run that file or list what else the folder holds.
 */
#include "tests/windows/installed.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "core/platform/win32/wide.h"

namespace quarn::testing {

Installed::Installed() {
  make_folder(folder);
  write_file(program, old_bytes);
}

platform::SpawnResult Installed::run(std::vector<std::string> args) const {
  platform::RunRequest request{program, std::move(args), true};
  request.time_limit = std::chrono::seconds(60);
  auto run = platform::run_program(request);
  EXPECT_TRUE(run.ok()) << run.error().message();
  // A failed start adds a non-fatal failure and returns an empty result, so the case goes on to
  // its own checks.
  return run.ok() ? *run : platform::SpawnResult{};
}

std::vector<std::string> Installed::others() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(platform::win32::path_of(folder + "\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = platform::win32::narrow(data.cFileName);
    // Only the program is left out, so any file a run leaves beside it shows up here.
    if (name != "." && name != ".." && name != "quarn.exe") names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

}  // namespace quarn::testing

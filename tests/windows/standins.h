// The stand-in program (standin.cc) copied under the names of the outside
// programs into a folder of the case, and its log read back: one line per
// start, its name and then its arguments, tab-separated.
#pragma once

#include <string>
#include <vector>

#include "tests/windows/scratch.h"

namespace quarn::testing {

class StandIns {
 public:
  // Copies the stand-in as each of `names` (".exe" added) into a "bin"
  // folder of `scratch`, points QUARN_STANDIN_LOG at a log there and puts
  // the folder first on PATH; both variables are restored on destruction.
  StandIns(const Scratch& scratch, const std::vector<std::string>& names);
  ~StandIns();

  const std::string& folder() const { return folder_; }
  // Each logged start as its fields; waits up to `wait_ms` for `count`
  // starts of programs that were let go.
  std::vector<std::vector<std::string>> starts(size_t count = 0, int wait_ms = 0) const;

 private:
  std::string folder_, log_;
  std::wstring old_path_;
};

}  // namespace quarn::testing

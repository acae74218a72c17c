// Argument lists a started program must receive exactly as given, on every
// system: spaces, tabs, quotes, backslashes before quotes and at the end,
// empty arguments, non-ASCII text and the characters shells give a meaning
// to. The POSIX suite passes them through posix_spawn, the Windows suite
// through its command-line quoting; the cases are the same.
#pragma once

#include <string>
#include <vector>

namespace quarn::testing {

inline const std::vector<std::vector<std::string>>& argument_lists() {
  static const std::vector<std::vector<std::string>> lists = {
      {"plain"},
      {""},
      {"two words"},
      {"tab\there"},
      {"say \"hi\""},
      {"\""},
      {"C:\\dir\\"},
      {"C:\\My Dir\\"},
      {"a\\\\b", "a\\\"b", "a\\\\\"b"},
      {"trailing\\\\"},
      {"", "", "x"},
      {"\\\\server\\share\\", "\\"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"&|<>^%!()", "$HOME;echo x", "*"},
  };
  return lists;
}

}  // namespace quarn::testing

// The shell quote: remote paths reach a POSIX shell as one literal word.
#include "core/ssh/ssh.h"

namespace quarn::ssh {

std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

}  // namespace quarn::ssh

// The shell quote: remote paths reach a POSIX shell as one literal word,
// and the cd that enters one.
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

// "--" ends cd's options, so a relative name that starts with "-" is a
// folder, not an option. The lone "-" would still mean the previous folder,
// so it goes as "./-".
std::string change_folder(std::string_view path) { return "cd -- " + shell_quote(path == "-" ? "./-" : path); }

}  // namespace quarn::ssh

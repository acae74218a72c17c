// ssh_open: a remote folder opened outside the application, either as an
// interactive shell in the user's terminal or as a remote window of the
// editor. Both start detached; whether the connection then succeeds is for
// the started program to show.
#include "core/platform/desktop.h"
#include "core/ssh/ssh.h"

namespace quarn::ssh {

Expected<Done> ssh_open(const std::string& target, const std::string& host, const std::string& path) {
  platform::LaunchFailure failure;
  if (target == "terminal") {
    // The remote shell enters the folder and becomes the user's login shell.
    std::string remote = change_folder(path) + " && exec $SHELL -l";
    failure = platform::open_terminal("", {"ssh", "-t", "--", host, remote});
  } else if (target == "vscode") {
    // Host and path go into the address as they are; it is one argument.
    failure = platform::run_launcher("code", {"--folder-uri", "vscode-remote://ssh-remote+" + host + path});
  } else {
    return Error{target + " can't open remote folders yet"};
  }
  if (failure) return Error{std::move(*failure)};
  return Done{};
}

}  // namespace quarn::ssh

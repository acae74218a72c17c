// ssh_list: one remote folder listed by the OpenSSH client running the
// listing script. The client never prompts, gives up connecting after 8 s,
// and accepts a host seen for the first time but never a changed key.
#include <cstdio>

#include "core/platform/process.h"
#include "core/ssh/ssh.h"
#include "core/text/text.h"
#include "core/text/trim.h"

namespace quarn::ssh {
namespace {

// "exit code: N"; a code that is negative as a signed 32-bit number (a
// Windows status, or a POSIX child ended by a signal) in hexadecimal.
std::string exit_status_text(int code) {
  if (code >= 0) return "exit code: " + std::to_string(code);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(code));
  return std::string("exit code: ") + buf;
}

}  // namespace

Expected<RemoteListing> ssh_list(const std::string& host, const std::string& path) {
  platform::RunRequest request{"ssh",
                               {"-o", "BatchMode=yes", "-o", "ConnectTimeout=8", "-o",
                                "StrictHostKeyChecking=accept-new", "--", host, listing_command(path)},
                               true};
  auto run = platform::run_program(request);
  if (!run) return Error{"Couldn't run ssh: " + run.error().message()};
  if (run->exit_code != 0) {
    std::string message(text::trim(text::lossy_utf8(run->err)));
    if (message.empty()) message = "ssh exited with " + exit_status_text(run->exit_code);
    return Error{std::move(message)};
  }
  return parse_listing(run->out);
}

}  // namespace quarn::ssh

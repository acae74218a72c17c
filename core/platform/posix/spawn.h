// What the two ways of starting a program on POSIX share (launch.cc, which
// lets it go, and process.cc, which waits for it): owned posix_spawn file
// actions and attributes, the clean start every child gets, and the
// null-terminated arrays the system wants. Only core/platform/posix/ includes
// this.
#pragma once

#include <signal.h>
#include <spawn.h>

#include <string>
#include <vector>

namespace quarn::platform::posix {

struct SpawnFileActions {
  posix_spawn_file_actions_t actions;
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Default handling of every signal and nothing blocked in the child, as a
// host may ignore SIGPIPE or block signals; `flags` adds to that.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  explicit SpawnAttributes(short flags = 0) {
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// The null-terminated pointer array over `rest`, after `first` if given.
// The strings must outlive it.
inline std::vector<char*> c_strings(const std::string* first, const std::vector<std::string>& rest) {
  std::vector<char*> out;
  out.reserve(rest.size() + 2);
  if (first) out.push_back(const_cast<char*>(first->c_str()));
  for (const std::string& s : rest) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace quarn::platform::posix

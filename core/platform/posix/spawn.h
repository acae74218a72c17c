// What the two ways of starting a program on POSIX share (launch.cc, which
// lets it go, and process.cc, which waits for it): the one start every child
// gets, and the null-terminated arrays the system wants. Only
// core/platform/posix/ includes this.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "core/platform/error.h"

namespace quarn::platform::posix {

struct ChildStart {
  const std::string& program;            // a name looked up on PATH, or a path
  const std::vector<std::string>& args;  // the arguments after the program name
  char** envp;                           // the child's environment
  int input = -1;                        // descriptors that become the child's 0, 1 and 2;
  int output = -1;                       // -1: the null device
  int error = -1;
  std::string working_folder;  // empty: this process's own
  bool new_session = false;    // a session of its own, away from our terminal
};

// Starts the program and answers its process id once it runs. The child
// gets default handling of every signal with nothing blocked (a host may
// ignore SIGPIPE or block signals), no descriptor above 2, and the open-file
// limit this process started with (see raise_open_file_limit). A program
// that cannot be found or run, or a working folder that cannot be entered,
// fails here with the system's error, and no child is left behind.
Result<pid_t> start_child(const ChildStart& start);

// The open-file limit a child is to start with: the soft limit this process
// started with, before raise_open_file_limit took it up, under the hard
// limit of now. False when there is nothing to give back.
bool open_file_limit_for_children(struct rlimit& limit);

// The paths a lookup of `name` tries, in order, as the start does: `name`
// itself when it holds a "/", otherwise `name` in each folder of PATH (the
// system's default folders without PATH; an empty entry is the current
// folder).
std::vector<std::string> path_candidates(const std::string& name);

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

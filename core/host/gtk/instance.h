// One Quarn per session. The first start owns the program's name on the
// session bus and keeps every window; a later start (`quarn DIR`, a folder
// opened from another program, the desktop entry) hands its arguments to it
// and ends at once with its answer. Without a session bus each start keeps
// its own window.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quarn::host::gtk {

// A folder to show and the entries in it to select (full paths).
struct FolderToShow {
  std::string folder;
  std::vector<std::string> select;
};

// What a start or a call from another program asks for.
struct ShowRequest {
  std::vector<FolderToShow> folders;
  bool new_window = false;
};

// How a location given as a folder is shown: as itself (a start's argument,
// ShowFolders) or as an item selected in its parent (ShowItems). Anything
// that is not a folder is always shown as an item; the root, which has no
// parent, always as itself.
enum class FolderAs { kFolder, kItem };

// The folders `locations` name, in the order given; items of one folder
// share its tab. What cannot be shown (missing, not local, a name that is not
// UTF-8 text) is left out with a sentence in `refused`.
std::vector<FolderToShow> folders_to_show(std::span<GFile* const> locations, FolderAs folders_as,
                                          std::vector<std::string>& refused);

struct InstanceHooks {
  // In the first process, once, before any request: whether windows can be
  // made; false after saying why on standard error.
  std::function<bool()> start;
  // Shows what was asked for: in a new window, or as tabs of the last
  // window used. Each window holds the application while it is open.
  std::function<void(const ShowRequest&)> show;
};

// Runs the program and returns its exit code: as the first instance, until
// its last window closes (started by the bus for a call, until it has been
// idle a while), or as a later one that hands over.
int run_instance(std::span<char* const> args, InstanceHooks hooks);

// Every window holds the application while it is open.
void hold_application();
void release_application();
// Ends the program without waiting for more calls (a signal with no window).
void quit_application();

}  // namespace quarn::host::gtk

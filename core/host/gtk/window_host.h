// The desktop window host: one GTK 3 window around a WebKitGTK web view that
// shows the embedded page and carries the command bridge. Only this folder
// sees GTK and WebKit; the rest of the program hands it a command table.
#pragma once

#include <span>

#include "core/commands/host_services.h"
#include "core/commands/table.h"

namespace quarn::host::gtk {

// Runs the program (instance.h): the first start opens a window on the
// folders its arguments name, or at the page's last location, and keeps
// running until its last window is closed; a later start hands its
// arguments to it. Returns the process's exit code: 0 after a normal close,
// non-zero when start-up failed (the reason is on standard error). The page
// reaches `table` and `services` through the bridge; both must outlive the
// call. `args` are the program's arguments: `quarn [--new-window]
// [FOLDER|FILE|URI...]`, and the test build's automation hook.
int run(std::span<const Command> table, const HostServices& services, std::span<char* const> args = {});

// Closes every window the way its close button does, so the page's storage
// is written out; run() then returns. For the restart service.
void close_main_window();

}  // namespace quarn::host::gtk

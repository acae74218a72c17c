// The desktop window host: one GTK 3 window around a WebKitGTK web view that
// shows the embedded page and carries the command bridge. Only this folder
// sees GTK and WebKit; the rest of the program hands it a command table.
#pragma once

#include <span>

#include "core/commands/host_services.h"
#include "core/commands/table.h"

namespace quarn::host::gtk {

// Opens the main window, runs the GTK main loop until the window is closed
// and returns the process's exit code: 0 after a normal close, non-zero when
// start-up failed (the reason is on standard error). The page reaches
// `table` and `services` through the bridge; both must outlive the call.
// `args` are the program's arguments: a release build never reads them; the
// test build looks only for its automation hook.
int run(std::span<const Command> table, const HostServices& services, std::span<char* const> args = {});

// Closes the main window the way its close button does, so the page's
// storage is written out; run() then returns. For the restart service.
void close_main_window();

}  // namespace quarn::host::gtk

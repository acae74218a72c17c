// The development host: the embedded page and the command table over HTTP on
// 127.0.0.1, so the page can run in an ordinary browser for tests. It is
// loopback-only, and every request must carry the random token of this run
// and name this host as its Host (and Origin, when it sends one).
#pragma once

#include <span>

#include "core/commands/host_services.h"
#include "core/commands/table.h"

namespace quarn::host::dev {

// `quarn-devhost [--port N]`: prints the URL that opens the page (with the
// token) as the first line on standard output, then serves `table` and
// `services` until stopped.
int run(int argc, char** argv, std::span<const Command> table, const HostServices& services);

}  // namespace quarn::host::dev

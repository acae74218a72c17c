// Program entry of `quarn`: the window host serving the shipped command table.
// There is no updater yet: the host's services answer that they are not
// available. Arguments are handed over untouched; only the test build's
// automation hook ever looks at them.

#include <cstddef>

#include "core/commands/host_services.h"
#include "core/commands/table.h"
#include "core/host/gtk/window_host.h"
#include "core/platform/resources.h"

int main(int argc, char** argv) {
  quarn::platform::raise_open_file_limit();
  return quarn::host::gtk::run(quarn::command_table(), quarn::unavailable_services(),
                               {argv, static_cast<std::size_t>(argc)});
}

// Program entry of `quarn`: the window host serving the shipped command table.
// Arguments are handed over untouched; only the test build's automation hook
// ever looks at them.

#include <cstddef>

#include "core/commands/table.h"
#include "core/host/gtk/window_host.h"

int main(int argc, char** argv) {
  return quarn::host::gtk::run(quarn::command_table(), {argv, static_cast<std::size_t>(argc)});
}

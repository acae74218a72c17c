// The development host of a core built without the updater (the Windows
// cross build): the shipped command table, and the page told that this copy
// does not update itself.
#include "core/commands/table.h"
#include "core/host/dev/devhost.h"

int main(int argc, char** argv) {
  return quarn::host::dev::run(argc, argv, quarn::command_table(), quarn::unavailable_services());
}

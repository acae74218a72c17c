// The development host serving the shipped command table. Like the window
// host, it has no updater: the host's services answer that they are not
// available.
#include "core/host/dev/devhost.h"

int main(int argc, char** argv) {
  return quarn::host::dev::run(argc, argv, quarn::command_table(), quarn::unavailable_services());
}

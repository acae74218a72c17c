// The development host with the test-only probe commands and services, for
// the browser tests of dispatch (slow and fast workers, a throwing worker)
// and of the host's services.
#include "core/host/dev/devhost.h"
#include "tests/support/probe_commands.h"

int main(int argc, char** argv) {
  return quarn::host::dev::run(argc, argv, quarn::testing::table_with_probes(), quarn::testing::probe_services());
}

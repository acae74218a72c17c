// Test-only commands that make dispatch observable: a worker that sleeps, a
// worker that throws, and a worker that answers with many Entry-like records;
// and host services that note every call. Only the test programs
// (quarn-devhost-probe, quarn-probe) carry them; the shipped programs serve
// the eighteen commands and no services.
#pragma once

#include <span>

#include "core/commands/host_services.h"
#include "core/commands/table.h"

namespace quarn::testing {

// probe_sleep {ms}: answers ms after sleeping that long, on a worker.
// probe_panic {}: a worker body that throws "probe failure".
// probe_records {count}: an array of `count` records shaped like a listing.
// probe_service_calls {}: what reached probe_services() so far, oldest
//   first: [{"operation", "rid" (null but for an install), "ui_thread"}],
//   where ui_thread says whether the call ran on the thread that runs main
//   commands.
std::span<const Command> probe_commands();

// Host services that note each call. The check offers version "99.0.0" with
// this build's version as currentVersion, under rid 1; the install and the
// restart answer null.
const HostServices& probe_services();

// The shipped table followed by the probes.
std::span<const Command> table_with_probes();

}  // namespace quarn::testing

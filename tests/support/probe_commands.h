// Test-only commands that make dispatch observable: a worker that sleeps, a
// worker that throws, and a worker that answers with many Entry-like records.
// Only the test programs (quarn-devhost-probe, quarn-probe) carry them; the
// shipped programs serve the sixteen commands and nothing else.
#pragma once

#include <span>

#include "core/commands/table.h"

namespace quarn::testing {

// probe_sleep {ms}: answers ms after sleeping that long, on a worker.
// probe_panic {}: a worker body that throws "probe failure".
// probe_records {count}: an array of `count` records shaped like a listing.
std::span<const Command> probe_commands();

// The shipped table followed by the probes.
std::span<const Command> table_with_probes();

}  // namespace quarn::testing

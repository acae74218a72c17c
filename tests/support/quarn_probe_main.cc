// Entry of quarn-probe: the real window host with the probe commands and
// services, and a heartbeat on the GTK main loop that shows how long the
// loop was blocked. Two main-thread commands read it:
//   probe_heartbeat_reset {}  starts a new measurement
//   probe_heartbeat {}        {"max_gap_ms": longest time between beats,
//                              "max_busy_ms": the most CPU time the main
//                              thread used between two beats,
//                              "records_end_ms": wall clock (ms since the
//                              epoch) at which probe_records last finished}
// On a loaded machine a long gap may only mean the process was not
// scheduled; the busy time between beats is the main loop's own work.
// probe_records is wrapped to note that end, so a benchmark can time the
// reply's way from the finished command to the page.

#include <glib.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/host/gtk/window_host.h"
#include "tests/support/probe_commands.h"

namespace {

using nlohmann::json;

// At high priority the beat runs as soon as the loop is free, so a gap
// between beats is time the loop spent inside one piece of work.
constexpr guint kBeatMs = 1;

gint64 last_beat_us = 0;
gint64 max_gap_us = 0;
gint64 last_beat_cpu_us = 0;
gint64 max_busy_us = 0;
std::atomic<gint64> records_end_us{0};
quarn::Reply (*run_records)(const json&) = nullptr;

gint64 thread_cpu_us() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<gint64>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

gboolean beat(gpointer) {
  const gint64 now = g_get_monotonic_time();
  const gint64 cpu = thread_cpu_us();
  if (last_beat_us) {
    max_gap_us = std::max(max_gap_us, now - last_beat_us);
    max_busy_us = std::max(max_busy_us, cpu - last_beat_cpu_us);
  }
  last_beat_us = now;
  last_beat_cpu_us = cpu;
  return G_SOURCE_CONTINUE;
}

quarn::Reply heartbeat_reset(const json&) {
  max_gap_us = 0;
  max_busy_us = 0;
  last_beat_us = g_get_monotonic_time();
  last_beat_cpu_us = thread_cpu_us();
  return quarn::Reply::value("null");
}

quarn::Reply heartbeat(const json&) {
  char text[160];
  std::snprintf(text, sizeof text, "{\"max_gap_ms\":%.3f,\"max_busy_ms\":%.3f,\"records_end_ms\":%.3f}",
                max_gap_us / 1000.0, max_busy_us / 1000.0, records_end_us.load() / 1000.0);
  return quarn::Reply::value(text);
}

quarn::Reply timed_records(const json& args) {
  quarn::Reply reply = run_records(args);
  records_end_us = g_get_real_time();
  return reply;
}

std::span<const quarn::Command> probe_table() {
  static std::vector<quarn::Command> table = [] {
    std::vector<quarn::Command> all(quarn::testing::table_with_probes().begin(),
                                    quarn::testing::table_with_probes().end());
    for (quarn::Command& command : all) {
      if (command.name == "probe_records") {
        run_records = command.run;
        command.run = timed_records;
      }
    }
    all.push_back({"probe_heartbeat_reset", "start measuring main-loop gaps", quarn::RunsOn::main, heartbeat_reset});
    all.push_back({"probe_heartbeat", "the longest main-loop gap so far", quarn::RunsOn::main, heartbeat});
    return all;
  }();
  return table;
}

}  // namespace

int main(int argc, char** argv) {
  g_timeout_add_full(G_PRIORITY_HIGH, kBeatMs, beat, nullptr, nullptr);
  return quarn::host::gtk::run(probe_table(), quarn::testing::probe_services(), {argv, static_cast<std::size_t>(argc)});
}

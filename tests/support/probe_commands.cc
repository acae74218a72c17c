/*
 * Test-only command bodies, host services that record each call, and a command table that puts the
 * probes after the shipped commands. Every service lambda appends to one mutex-guarded list, which
 * probe_service_calls reads back as JSON, marking for each entry whether it was recorded on the
 * thread that is answering.
 */
#include "tests/support/probe_commands.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/app/version.h"
#include "core/commands/args.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

Reply probe_sleep(const json& args) {
  ArgReader in("probe_sleep", args);
  std::uint64_t ms = 0;
  // A missing or unreadable "ms" returns the failure reply that ArgReader built, and the command
  // does not sleep.
  if (!in.count("ms", ms)) return in.failure();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return Reply::value(std::to_string(ms));
}

Reply probe_panic(const json&) { throw std::runtime_error("probe failure"); }

Reply probe_records(const json& args) {
  ArgReader in("probe_records", args);
  std::uint64_t count = 0;
  if (!in.count("count", count)) return in.failure();
  std::string out = "[";
  // About 170 bytes per record plus the brackets, so typical counts fill the string with one
  // allocation. Sizes follow i * 37 % 100000, so for i = 3 the size is 111 and for i = 3000 it is
  // 11000.
  out.reserve(count * 170 + 2);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i) out += ',';
    std::string n = std::to_string(i);
    out += "{\"name\":\"file-" + n + ".txt\",\"path\":\"/home/user/projects/wide/file-" + n +
           ".txt\",\"is_dir\":false,\"size\":" + std::to_string(i * 37 % 100000) +
           ",\"modified\":1765000000.123456,\"created\":1764000000.5,\"ext\":\"txt\",\"hidden\":false,"
           "\"project\":null}";
  }
  out += ']';
  return Reply::value(std::move(out));
}

// `rid` is set only for a download-and-install call, and `thread` is the thread that made the
// call.
struct ServiceCall {
  std::string operation;
  std::optional<std::uint64_t> rid;
  std::thread::id thread;
};

// Services run on workers and on the UI thread; the notes are read on the latter.
std::mutex service_calls_mutex;
// The list is never cleared, so the probe reports every call since the process started, oldest
// first.
std::vector<ServiceCall> service_calls;

void note_call(std::string operation, std::optional<std::uint64_t> rid = std::nullopt) {
  std::lock_guard lock(service_calls_mutex);
  service_calls.push_back({std::move(operation), rid, std::this_thread::get_id()});
}

Reply probe_service_calls(const json&) {
  json out = json::array();
  std::lock_guard lock(service_calls_mutex);
  for (const ServiceCall& call : service_calls) {
    // probe_service_calls runs on RunsOn::main, so comparing against the current thread tells
    // whether the service ran on the main-command thread.
    out.push_back({{"operation", call.operation},
                   {"rid", call.rid ? json(*call.rid) : json(nullptr)},
                   {"ui_thread", call.thread == std::this_thread::get_id()}});
  }
  return Reply::value(out.dump());
}

const Command kProbes[] = {
    {"probe_sleep", "sleep on a worker, then answer", RunsOn::worker, probe_sleep},
    {"probe_panic", "a worker body that throws", RunsOn::worker, probe_panic},
    {"probe_records", "many listing-shaped records", RunsOn::worker, probe_records},
    {"probe_service_calls", "what reached the probe services", RunsOn::main, probe_service_calls},
};

}  // namespace

std::span<const Command> probe_commands() { return kProbes; }

const HostServices& probe_services() {
  // Built once on the first call; every later call returns the same object.
  static const HostServices services{
      .check_update =
          [] {
            note_call("updater:check");
            // A test may offer any text as the version, markup included.
            const char* version = std::getenv("QUARN_PROBE_UPDATE_VERSION");
            const json offer = {{"rid", 1},
                                {"currentVersion", app::kVersion},
                                {"version", version ? version : "99.0.0"},
                                {"date", nullptr},
                                {"body", "probe"},
                                {"rawJson", "{}"}};
            return Reply::value(offer.dump());
          },
      .download_and_install =
          [](std::uint64_t rid) {
            note_call("updater:download_and_install", rid);
            return Reply::value("null");
          },
      .restart =
          [] {
            note_call("process:restart");
            return Reply::value("null");
          },
      .updates_itself = true,
  };
  return services;
}

std::span<const Command> table_with_probes() {
  // Built once as a copy of the shipped table with the probes appended. The returned span points
  // into this static vector, which lives until the program ends.
  static const std::vector<Command> table = [] {
    std::vector<Command> all(command_table().begin(), command_table().end());
    all.insert(all.end(), std::begin(kProbes), std::end(kProbes));
    return all;
  }();
  return table;
}

}  // namespace quarn::testing

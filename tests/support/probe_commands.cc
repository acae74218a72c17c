#include "tests/support/probe_commands.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/args.h"

namespace quarn::testing {
namespace {

using nlohmann::json;

Reply probe_sleep(const json& args) {
  ArgReader in("probe_sleep", args);
  std::uint64_t ms = 0;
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

const Command kProbes[] = {
    {"probe_sleep", "sleep on a worker, then answer", RunsOn::worker, probe_sleep},
    {"probe_panic", "a worker body that throws", RunsOn::worker, probe_panic},
    {"probe_records", "many listing-shaped records", RunsOn::worker, probe_records},
};

}  // namespace

std::span<const Command> probe_commands() { return kProbes; }

std::span<const Command> table_with_probes() {
  static const std::vector<Command> table = [] {
    std::vector<Command> all(command_table().begin(), command_table().end());
    all.insert(all.end(), std::begin(kProbes), std::end(kProbes));
    return all;
  }();
  return table;
}

}  // namespace quarn::testing

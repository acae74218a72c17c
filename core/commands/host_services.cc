#include "core/commands/host_services.h"

#include <algorithm>

#include "core/commands/args.h"

namespace quarn {

using nlohmann::json;

namespace {

Reply run_check_update(const HostServices& services, const json&) { return services.check_update(); }

Reply run_download_and_install(const HostServices& services, const json& args) {
  ArgReader in("updater:download_and_install", args);
  std::uint64_t rid = 0;
  if (!in.count("rid", rid)) return in.failure();
  return services.download_and_install(rid);
}

Reply run_restart(const HostServices& services, const json&) { return services.restart(); }

// A check or an installer download may take seconds: never on the UI thread.
constexpr ServiceOperation kOperations[] = {
    {"updater:check", RunsOn::worker, run_check_update},
    {"updater:download_and_install", RunsOn::worker, run_download_and_install},
    {"process:restart", RunsOn::main, run_restart},
};

Reply no_updater() { return Reply::error("The updater is not available in this build."); }

}  // namespace

const HostServices& unavailable_services() {
  static const HostServices services{
      .check_update = no_updater,
      .download_and_install = [](std::uint64_t) { return no_updater(); },
      .restart = [] { return Reply::error("Restarting is not available in this build."); },
  };
  return services;
}

std::span<const ServiceOperation> service_operations() { return kOperations; }

bool is_service_name(std::string_view name) { return name.find(':') != std::string_view::npos; }

const ServiceOperation* find_service_operation(std::string_view name) {
  auto it = std::find_if(std::begin(kOperations), std::end(kOperations),
                         [name](const ServiceOperation& op) { return op.name == name; });
  return it == std::end(kOperations) ? nullptr : &*it;
}

}  // namespace quarn

// What the host program offers the page beside the commands: the updater's
// check and install, and starting the program anew. The page calls them
// through the same bridge as commands, by the names of
// service_operations(), which all have the form "service:operation"; a name
// of that form outside the list is refused ("Command process:exit not
// allowed by ACL"), a name of any other form is looked up as a command.
//
// A host hands its services to its Dispatcher: the shipped hosts offer the
// updater (updater_services.h); a host without one offers
// unavailable_services().
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/commands/reply.h"
#include "core/commands/table.h"

namespace quarn {

struct HostServices {
  // On a worker: null when no newer version exists, else the update offer
  // {rid, currentVersion, version, date, body, rawJson}.
  std::function<Reply()> check_update;
  // On a worker: downloads the offer `rid` names, verifies it and installs
  // it over the running program; null, and the page then asks to restart.
  std::function<Reply(std::uint64_t rid)> download_and_install;
  // On the UI thread: ends the process and starts the program again.
  std::function<Reply()> restart;
  // Whether this copy updates itself; a copy the system's package manager
  // updates offers no update check.
  bool updates_itself = false;
};

// Every operation answers that this build cannot do it.
const HostServices& unavailable_services();

struct ServiceOperation {
  std::string_view name;
  RunsOn runs_on;
  // Decodes the arguments like a command and calls the host's service.
  Reply (*run)(const HostServices& services, const nlohmann::json& args);
};

// The operations the page may call, the only ones a host ever runs.
std::span<const ServiceOperation> service_operations();

// True for a name of the form "service:operation", allowed or not.
bool is_service_name(std::string_view name);

// Exact, case-sensitive match on the whole name; nullptr when none.
const ServiceOperation* find_service_operation(std::string_view name);

}  // namespace quarn

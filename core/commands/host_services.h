// What the host program offers the page beside the commands: the updater's
// check and install, starting the program anew, the desktop's clipboard of
// files, and the applications that open a file ("Open With"). The page calls them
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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/commands/reply.h"
#include "core/commands/table.h"

namespace quarn {

// Files on the desktop's clipboard, copied or cut by whichever program put them there.
struct ClipboardFiles {
  std::vector<std::string> paths;
  bool cut = false;
};

// {"paths", "cut"}
void write_json(text::JsonWriter& out, const ClipboardFiles& files);

// A host leaves out what it does not have; the page is then told that the
// operation is not available and keeps to what it has itself.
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
  // On the UI thread: the files become the desktop clipboard's content.
  std::function<Reply(const std::vector<std::string>& paths, bool cut)> put_files;
  // On a worker: the files on the desktop clipboard, nothing when it holds
  // none, or why what it holds cannot be pasted.
  std::function<Expected<std::optional<ClipboardFiles>>()> take_files;
  // On a worker: the files of the last drop from another program, as
  // take_files answers (never cut).
  std::function<Expected<std::optional<ClipboardFiles>>()> take_dropped;
  // On a worker, after the files of a cut were moved: a cut this program
  // put on the clipboard is emptied, as the cut is done.
  std::function<void()> forget_cut;
  // On a worker: lets the user pick an application for the file and starts
  // it; the application's name, or null when the user cancelled.
  std::function<Reply(const std::string& path)> choose_application;
  // On the UI thread: the local folders the page shows, in place of those it
  // named before; their changes come to it as "changed" events
  // ({"limit": bool}, live_folders.h).
  std::function<Reply(const std::vector<std::string>& folders)> watch_folders;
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

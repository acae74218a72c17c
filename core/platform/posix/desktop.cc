// POSIX desktops: GIO for the associated program (its errors come back at
// once, where a helper such as xdg-open would wait and lose them), the
// freedesktop.org file manager interface over the session bus for showing an
// item, the terminals a Linux desktop may have, and PATH for the editors.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>

#include "core/platform/desktop.h"
#include "core/platform/dir.h"
#include "core/platform/environment.h"
#include "core/platform/launch.h"
#include "core/platform/path_parts.h"
#include "core/platform/posix/spawn.h"

namespace quarn::platform {
namespace {

// GLib's message, and the error freed.
std::string take_message(GError* error) {
  std::string message = error ? error->message : "unknown error";
  g_clear_error(&error);
  return message;
}

LaunchFailure failure_of(const Status& status) {
  if (status) return std::nullopt;
  return status.error().message();
}

// Asks the session's file manager to show the item; false when there is no
// bus, no file manager on it, or no answer within two seconds. A connection
// of its own each time: the shared one would end this process if the bus
// went away, and nothing is kept between calls.
bool show_items(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return false;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusConnection* bus = nullptr;
  if (address) {
    bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
  }
  bool shown = false;
  if (bus) {
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply) {
      shown = true;
      g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  g_free(address);
  g_free(uri);
  return shown;
}

// A terminal and how it is told its folder and the command to run. Every
// one is also started in the folder, so one that ignores its flag (or has
// none) still opens there.
struct Terminal {
  const char* program;
  const char* folder_flag;  // "--flag=" is joined to the folder, "--flag" precedes it; "" for none
  const char* run_flag;     // what precedes the command; "" when the command follows the options
};

// The system's chosen terminal first, then the common ones, xterm last.
constexpr Terminal kTerminals[] = {
    {"x-terminal-emulator", "", "-e"},
    {"gnome-terminal", "--working-directory=", "--"},
    {"konsole", "--workdir", "-e"},
    {"xfce4-terminal", "--working-directory=", "-x"},
    {"kitty", "--directory", ""},
    {"alacritty", "--working-directory", "-e"},
    {"xterm", "", "-e"},
};

LaunchRequest terminal_request(const Terminal& terminal, const std::string& folder,
                               const std::vector<std::string>& command) {
  LaunchRequest request{terminal.program, {}, folder};
  std::string flag = terminal.folder_flag;
  if (!folder.empty() && !flag.empty()) {
    if (flag.back() == '=') {
      request.args.push_back(flag + folder);
    } else {
      request.args.push_back(flag);
      request.args.push_back(folder);
    }
  }
  if (!command.empty()) {
    if (*terminal.run_flag) request.args.push_back(terminal.run_flag);
    request.args.insert(request.args.end(), command.begin(), command.end());
  }
  return request;
}

}  // namespace

namespace {

// In GLib's child, between its fork and the exec: the open-file limit
// this process started with, as start_child gives it to every child.
void give_back_open_file_limit(gpointer limit) { setrlimit(RLIMIT_NOFILE, static_cast<const struct rlimit*>(limit)); }

}  // namespace

LaunchFailure open_with_default(const std::string& path) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return take_message(error);
  // The program GLib's own launch for the address would pick: the handler
  // of "file:" addresses if the user named one, else the file type's.
  GAppInfo* app = g_app_info_get_default_for_uri_scheme("file");
  if (!app) {
    GFile* file = g_file_new_for_uri(uri);
    app = g_file_query_default_handler(file, nullptr, &error);
    g_object_unref(file);
  }
  if (!app) {
    g_free(uri);
    return take_message(error);
  }
  // The handler gets the environment this process started with.
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const UserVariable& variable : user_variables()) {
    if (variable.value) {
      g_app_launch_context_setenv(context, variable.name.c_str(), variable.value->c_str());
    } else {
      g_app_launch_context_unsetenv(context, variable.name.c_str());
    }
  }
  GList uris{uri, nullptr, nullptr};
  struct rlimit limit;
  gboolean launched = FALSE;
  if (G_IS_DESKTOP_APP_INFO(app) && posix::open_file_limit_for_children(limit)) {
    // A program that a desktop entry names is started here; one that the
    // session bus activates is started by the bus, which has its own limit.
    launched = g_desktop_app_info_launch_uris_as_manager(G_DESKTOP_APP_INFO(app), &uris, context, G_SPAWN_SEARCH_PATH,
                                                         give_back_open_file_limit, &limit, nullptr, nullptr, &error);
  } else {
    launched = g_app_info_launch_uris(app, &uris, context, &error);
  }
  g_object_unref(context);
  g_object_unref(app);
  g_free(uri);
  if (!launched) return take_message(error);
  return std::nullopt;
}

// Desktops name their file manager differently; "Files" is what most call it.
std::string_view file_manager_name() { return "Files"; }

LaunchFailure show_in_file_manager(const std::string& path) {
  if (show_items(path)) return std::nullopt;
  return open_with_default(parent_path(path).value_or(path));
}

LaunchFailure open_terminal(const std::string& folder, const std::vector<std::string>& command) {
  if (!folder.empty()) {
    auto meta = metadata(folder, true);
    if (!meta) return meta.error().message();
    if (meta->type != FileType::directory) return OsError{ENOTDIR}.message();
  }
  // The user's own choice comes before anything the system names.
  std::vector<Terminal> terminals;
  const char* chosen = std::getenv("TERMINAL");
  if (chosen && *chosen) terminals.push_back({chosen, "", "-e"});
  terminals.insert(terminals.end(), std::begin(kTerminals), std::end(kTerminals));

  LaunchFailure last;
  for (const Terminal& terminal : terminals) {
    last = failure_of(launch_detached(terminal_request(terminal, folder, command)));
    if (!last) return std::nullopt;
  }
  return last;
}

LaunchFailure run_launcher(const std::string& program, const std::vector<std::string>& args) {
  return failure_of(launch_detached({program, args}));
}

std::optional<std::string> find_editor(Editor which) {
  std::string found = find_on_path(which == Editor::t3code ? "t3code" : "antigravity");
  if (found.empty()) return std::nullopt;
  return found;
}

}  // namespace quarn::platform

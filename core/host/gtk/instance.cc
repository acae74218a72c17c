#include "core/host/gtk/instance.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "core/app/identity.h"
#include "core/host/gtk/file_manager1.h"

namespace quarn::host::gtk {
namespace {

// Started by the bus for a call and then left without a window, the
// process ends after this long.
constexpr guint kServiceIdleMs = 10000;

struct Instance {
  InstanceHooks hooks;
  bool started = false;
};

std::string shown_name(GFile* location) {
  gchar* name = g_file_get_parse_name(location);
  std::string text(name);
  g_free(name);
  return text;
}

// The entries of one folder share its tab.
void add_shown(std::vector<FolderToShow>& folders, std::string folder, std::string entry) {
  auto it = std::find_if(folders.begin(), folders.end(), [&](const FolderToShow& f) { return f.folder == folder; });
  if (it == folders.end()) {
    folders.push_back({std::move(folder), {}});
    it = folders.end() - 1;
  }
  if (!entry.empty() && std::find(it->select.begin(), it->select.end(), entry) == it->select.end()) {
    it->select.push_back(std::move(entry));
  }
}

const GOptionEntry kOptions[] = {
    {"new-window", 0, G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, nullptr, "Open a window of its own", nullptr},
    // WebKitWebDriver starts the test build with it; any other build ignores it.
    {"automation", 0, G_OPTION_FLAG_HIDDEN, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

void on_startup(GApplication* app, gpointer data) {
  auto& instance = *static_cast<Instance*>(data);
  // Started by the bus (--gapplication-service) for a call that may not
  // come: a while without windows ends it. Otherwise the last window's
  // close ends it at once.
  if (g_application_get_flags(app) & G_APPLICATION_IS_SERVICE)
    g_application_set_inactivity_timeout(app, kServiceIdleMs);
  instance.started = instance.hooks.start();
  if (!instance.started) return;
  if (GDBusConnection* bus = g_application_get_dbus_connection(app)) serve_file_manager(bus, instance.hooks.show);
}

// In the first process, for its own start and for every later one; a later
// start waits for the answer, so nothing here waits on anything.
int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto& instance = *static_cast<Instance*>(data);
  if (!instance.started) return 1;
  GVariantDict* options = g_application_command_line_get_options_dict(command_line);
  ShowRequest request;
  request.new_window = g_variant_dict_contains(options, "new-window");

  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
  std::vector<GFile*> locations;
  bool options_end = false;
  for (gint i = 1; i < argc; ++i) {
    if (!options_end && std::string_view(argv[i]) == "--") {
      options_end = true;
      continue;
    }
    // Relative to the folder the caller was started in; URIs as they are.
    locations.push_back(g_application_command_line_create_file_for_arg(command_line, argv[i]));
  }
  g_strfreev(argv);
  std::vector<std::string> refused;
  request.folders = folders_to_show(locations, FolderAs::kFolder, refused);
  for (GFile* location : locations) g_object_unref(location);
  for (const std::string& sentence : refused)
    g_application_command_line_printerr(command_line, "quarn: %s\n", sentence.c_str());

  instance.hooks.show(request);
  // A later start says whether all of its arguments could be shown; the
  // first one has shown its window either way.
  return refused.empty() || !g_application_command_line_get_is_remote(command_line) ? 0 : 1;
}

}  // namespace

std::vector<FolderToShow> folders_to_show(std::span<GFile* const> locations, FolderAs folders_as,
                                          std::vector<std::string>& refused) {
  std::vector<FolderToShow> folders;
  for (GFile* location : locations) {
    gchar* path_text = g_file_get_path(location);
    if (!path_text) {
      refused.push_back("only local files and folders can be shown: " + shown_name(location));
      continue;
    }
    std::string path(path_text);
    g_free(path_text);
    // Paths travel to the page as JSON text; a name that is not UTF-8 would
    // arrive as another name.
    if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
      refused.push_back("the name is not valid UTF-8 text: " + shown_name(location));
      continue;
    }
    const GFileType type = g_file_query_file_type(location, G_FILE_QUERY_INFO_NONE, nullptr);
    if (type == G_FILE_TYPE_UNKNOWN) {
      refused.push_back("no such file or folder: " + path);
      continue;
    }
    GFile* parent = g_file_get_parent(location);
    if (!parent || (type == G_FILE_TYPE_DIRECTORY && folders_as == FolderAs::kFolder)) {
      add_shown(folders, path, "");
    } else {
      gchar* folder = g_file_get_path(parent);
      add_shown(folders, folder, path);
      g_free(folder);
    }
    if (parent) g_object_unref(parent);
  }
  return folders;
}

int run_instance(std::span<char* const> args, InstanceHooks hooks) {
  const std::string identifier(app::kIdentifier);
  GApplication* app = g_application_new(identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_application_add_main_option_entries(app, kOptions);
  g_application_set_option_context_parameter_string(app, "[FOLDER|FILE|URI…]");
  Instance instance{std::move(hooks)};
  g_signal_connect(app, "startup", G_CALLBACK(on_startup), &instance);
  g_signal_connect(app, "command-line", G_CALLBACK(on_command_line), &instance);
  const int code = g_application_run(app, static_cast<int>(args.size()), const_cast<char**>(args.data()));
  // Off the bus before the process may start again (a restart after an
  // update): the new one then finds the name free.
  GDBusConnection* bus = g_application_get_is_registered(app) ? g_application_get_dbus_connection(app) : nullptr;
  if (bus) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
  }
  g_object_unref(app);
  return code;
}

void hold_application() {
  if (GApplication* app = g_application_get_default()) g_application_hold(app);
}

void release_application() {
  if (GApplication* app = g_application_get_default()) g_application_release(app);
}

void quit_application() {
  if (GApplication* app = g_application_get_default()) g_application_quit(app);
}

}  // namespace quarn::host::gtk

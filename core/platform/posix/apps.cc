// POSIX desktops: GIO's registry of applications by content type (the
// desktop entries' MimeType lists and the user's choices in mimeapps.list).
// The type comes from the file's own information (a folder is
// inode/directory), or from its name when that cannot be read.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "core/platform/apps.h"

namespace quarn::platform {
namespace {

// Asks GIO for the type from the file's own information, and when that fails or gives none,
// guesses from the name alone (no data is passed). An empty result makes applications_for return
// an empty list.
std::string content_type_of(GFile* file, const std::string& path) {
  std::string type;
  if (GFileInfo* info =
          g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr)) {
    if (const char* found = g_file_info_get_content_type(info)) type = found;
    g_object_unref(info);
  }
  if (type.empty()) {
    gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    if (guessed) type = guessed;
    g_free(guessed);
  }
  return type;
}

// Only an application with an id and meant to be shown is listed; a null one, such as a missing
// default, counts as not shown.
bool shown(GAppInfo* app) { return app && g_app_info_get_id(app) && g_app_info_should_show(app); }

}  // namespace

// The default for the type comes first, marked true, then each other registered application marked
// false, with the default skipped so it appears once.
std::vector<Application> applications_for(const std::string& path) {
  std::vector<Application> out;
  GFile* file = g_file_new_for_path(path.c_str());
  const std::string type = content_type_of(file, path);
  g_object_unref(file);
  if (type.empty()) return out;
  GAppInfo* chosen = g_app_info_get_default_for_type(type.c_str(), FALSE);
  if (shown(chosen)) out.push_back({g_app_info_get_id(chosen), g_app_info_get_name(chosen), true});
  GList* all = g_app_info_get_all_for_type(type.c_str());
  for (GList* at = all; at; at = at->next) {
    auto* app = static_cast<GAppInfo*>(at->data);
    if (!shown(app) || (chosen && g_app_info_equal(app, chosen))) continue;
    out.push_back({g_app_info_get_id(app), g_app_info_get_name(app), false});
  }
  // Frees the list and each application's reference; the default was its own reference and is
  // released apart.
  g_list_free_full(all, g_object_unref);
  if (chosen) g_object_unref(chosen);
  return out;
}

LaunchFailure launch_application(const std::string& id, const std::string& path) {
  GDesktopAppInfo* app = g_desktop_app_info_new(id.c_str());
  if (!app) return "No application is registered as " + id;
  GFile* file = g_file_new_for_path(path.c_str());
  // A one-element list on the stack, so only the file itself needs releasing.
  GList files = {file, nullptr, nullptr};
  GError* error = nullptr;
  const gboolean started = g_app_info_launch(G_APP_INFO(app), &files, nullptr, &error);
  g_object_unref(file);
  g_object_unref(app);
  if (started) return std::nullopt;
  std::string message = error ? error->message : "The application could not be started";
  g_clear_error(&error);
  return message;
}

}  // namespace quarn::platform

// The theme: the portal's colour-scheme setting mapped onto GTK's
// prefer-dark setting, and the web view's background colour.

#include "core/host/gtk/theme.h"

#include "core/app/identity.h"

namespace quarn::host::gtk {
namespace {

constexpr char kPortalName[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";
constexpr guint32 kNoPreference = 0;
constexpr guint32 kPreferDark = 1;  // 2: prefer light
constexpr int kPortalTimeoutMs = 3000;

// What GTK's own settings said before the portal was asked; "no preference"
// goes back to it.
gboolean gtk_own_choice = FALSE;

// Without an address GLib would autolaunch a private bus for this process,
// which helps nobody: there is no portal on it.
bool session_bus_configured() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool exists = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return exists;
}

void apply_color_scheme(GVariant* value) {
  // Older portals wrap the value in one more variant.
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
    const guint32 scheme = g_variant_get_uint32(inner);
    const gboolean dark = scheme == kNoPreference ? gtk_own_choice : scheme == kPreferDark;
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
  }
  g_variant_unref(inner);
}

void on_setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                        gpointer) {
  const char* space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  if (g_str_equal(space, kAppearance) && g_str_equal(key, kColorScheme)) apply_color_scheme(value);
  g_variant_unref(value);
}

void on_read(GObject* source, GAsyncResult* result, gpointer) {
  // No portal, or one without the setting: GTK's own settings stand.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply) return;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  apply_color_scheme(value);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void on_bus(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  if (!bus) return;
  // Subscribed first, so a change made while the read is under way is not lost.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kAppearance,
                                     G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, nullptr, nullptr);
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, on_read, nullptr);
  // The connection stays open for the signal for the life of the process.
}

GdkRGBA solid_background(bool dark) {
  const app::Rgb c = dark ? app::kSolidBackgroundDark : app::kSolidBackgroundLight;
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0};
}

void repaint(GtkSettings* settings, GParamSpec*, gpointer view) {
  GdkRGBA color = solid_background(theme_is_dark(settings));
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &color);
}

}  // namespace

void follow_system_color_scheme() {
  if (!session_bus_configured()) return;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &gtk_own_choice, nullptr);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, nullptr);
}

bool theme_is_dark(GtkSettings* settings) {
  gboolean prefer_dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, nullptr);
  if (prefer_dark) return true;
  auto dark_name = [](const char* name) {
    return name &&
           (g_str_has_suffix(name, "-dark") || g_str_has_suffix(name, "-Dark") || g_str_has_suffix(name, ":dark"));
  };
  // GTK_THEME overrides the configured theme, as it does for GTK itself.
  if (const char* forced = g_getenv("GTK_THEME")) return dark_name(forced);
  gchar* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  const bool dark = dark_name(name);
  g_free(name);
  return dark;
}

void paint_behind_page(WebKitWebView* view, bool transparent) {
  if (transparent) {
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
    return;
  }
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(view));
  repaint(settings, nullptr, view);
  g_signal_connect_object(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(repaint), view,
                          G_CONNECT_DEFAULT);
  g_signal_connect_object(settings, "notify::gtk-theme-name", G_CALLBACK(repaint), view, G_CONNECT_DEFAULT);
}

}  // namespace quarn::host::gtk

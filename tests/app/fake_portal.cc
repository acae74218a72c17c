// quarn-fake-portal: a stand-in for the desktop's settings portal on a
// private session bus, for the theme tests. It owns
// org.freedesktop.portal.Desktop, answers Settings.Read for
// org.freedesktop.appearance color-scheme the way the real portal does
// (the value wrapped in one more variant), and emits SettingChanged when a
// line on standard input names a new value (0 none, 1 dark, 2 light). It
// prints "ready" once it owns its name and ends when standard input closes.

#include <gio/gio.h>
#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kIntrospection[] = R"XML(
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read">
      <arg type="s" name="namespace" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <signal name="SettingChanged">
      <arg type="s" name="namespace"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
  </interface>
</node>)XML";

guint32 scheme = 0;
GDBusConnection* bus = nullptr;
GMainLoop* loop = nullptr;

void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
  const char* space = nullptr;
  const char* key = nullptr;
  g_variant_get(parameters, "(&s&s)", &space, &key);
  if (g_str_equal(method, "Read") && g_str_equal(space, "org.freedesktop.appearance") &&
      g_str_equal(key, "color-scheme")) {
    GVariant* inner = g_variant_new_variant(g_variant_new_uint32(scheme));
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", inner));
    return;
  }
  g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound",
                                             "Requested setting not found");
}

gboolean on_input(gint fd, GIOCondition, gpointer) {
  char line[64];
  const ssize_t n = read(fd, line, sizeof line - 1);
  if (n <= 0) {
    g_main_loop_quit(loop);
    return G_SOURCE_REMOVE;
  }
  line[n] = '\0';
  scheme = static_cast<guint32>(std::strtoul(line, nullptr, 10));
  g_dbus_connection_emit_signal(
      bus, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings", "SettingChanged",
      g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme", g_variant_new_uint32(scheme)), nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  std::printf("changed %u\n", scheme);
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

void on_name(GDBusConnection*, const char*, gpointer) {
  std::printf("ready\n");
  std::fflush(stdout);
}

void on_name_lost(GDBusConnection*, const char*, gpointer) {
  std::fprintf(stderr, "quarn-fake-portal: could not own the portal's name\n");
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) scheme = static_cast<guint32>(std::strtoul(argv[1], nullptr, 10));
  GError* error = nullptr;
  bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "quarn-fake-portal: %s\n", error->message);
    return 1;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", node->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
  g_bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", G_BUS_NAME_OWNER_FLAGS_NONE, on_name,
                               on_name_lost, nullptr, nullptr);
  g_unix_fd_add(0, G_IO_IN, on_input, nullptr);
  loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

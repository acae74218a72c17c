// quarn-name-holder NAME: another program that owns NAME on the session bus
// (DBUS_SESSION_BUS_ADDRESS), for the tests that Quarn never takes a name
// from its owner. It allows replacement, as some owners do, so a program
// that asked to replace it would get the name. It prints "owned" once the name is its own, "lost" if it
// loses it, and ends when standard input closes.

#include <gio/gio.h>
#include <glib-unix.h>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quarn-name-holder NAME\n");
    return 2;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(
      G_BUS_TYPE_SESSION, argv[1],
      static_cast<GBusNameOwnerFlags>(G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE | G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT),
      nullptr,
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("owned\n");
        std::fflush(stdout);
      },
      [](GDBusConnection*, const gchar*, gpointer) {
        std::printf("lost\n");
        std::fflush(stdout);
      },
      nullptr, nullptr);
  g_unix_fd_add(
      0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
      [](gint fd, GIOCondition, gpointer data) -> gboolean {
        char buffer[64];
        if (read(fd, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  return 0;
}

// Start-up and the main loop: the window, its one web view, the bridge, and
// how the process ends (closing the window, a signal, or a failed start).

#include "core/host/gtk/window_host.h"

#include <glib-unix.h>

#include <csignal>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

#include "core/app/identity.h"
#include "core/commands/dispatch.h"
#include "core/host/gtk/clipboard.h"
#include "core/host/gtk/drops.h"
#include "core/host/gtk/footprint.h"
#include "core/host/gtk/scheme.h"
#include "core/host/gtk/theme.h"
#include "core/host/gtk/web_view.h"
#include "core/host/gtk/window.h"
#ifdef QUARN_TEST_BUILD
#include "core/host/gtk/automation.h"
#endif

namespace quarn::host::gtk {
namespace {

struct MainWindow {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  Bridge* bridge = nullptr;
  bool page_loaded = false;
  int exit_code = 0;
};

int start_failed(std::string_view reason) {
  std::cerr << "error while running Quarn: " << reason << std::endl;
  return 1;
}

std::string display_failure() {
  const char* wayland = g_getenv("WAYLAND_DISPLAY");
  const char* x11 = g_getenv("DISPLAY");
  if (wayland && *wayland) return std::string("cannot open the display ") + wayland;
  if (x11 && *x11) return std::string("cannot open the display ") + x11;
  return "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

// Worker replies finish requests that belong to the main thread, so they
// are run there, in the order they were posted.
void post_to_main(std::function<void()> job) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(job)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) forget_page(*main->bridge);
  if (event == WEBKIT_LOAD_FINISHED) main->page_loaded = true;
}

// Every way out (the close button, the page, a signal, a failed start) ends
// here, once; the main loop then returns.
void close_window(MainWindow* main) {
  if (GtkWidget* window = std::exchange(main->window, nullptr)) gtk_widget_destroy(window);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  static_cast<MainWindow*>(data)->window = nullptr;
  gtk_main_quit();
}

// A web process that dies before the page ever showed means the web view
// cannot work here: that is a failed start. Later, the page is loaded again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  if (!main->window || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (!main->page_loaded) {
    main->exit_code = start_failed("the web view's process ended before the page was shown");
    close_window(main);
    return;
  }
  std::cerr << "Quarn: the page's web process ended; loading the page again" << std::endl;
  main->page_loaded = false;
  webkit_web_view_load_uri(view, kStartUrl);
}

// The page may close its window (WebDriver's Close Window does); that ends
// the program like the title bar's close button.
void on_view_close(WebKitWebView*, gpointer data) { close_window(static_cast<MainWindow*>(data)); }

// The window of the running run(), for close_main_window().
MainWindow* g_main_window = nullptr;

gboolean on_stop_signal(gpointer data) {
  close_window(static_cast<MainWindow*>(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run(std::span<const Command> table, const HostServices& services, std::span<char* const> args) {
  // WM_CLASS (name and class) must match the desktop entry's StartupWMClass.
  const std::string identifier(app::kIdentifier);
  g_set_prgname(identifier.c_str());
  lighten_libraries();
  // GTK is not given the arguments: they are not interpreted.
  if (!gtk_init_check(nullptr, nullptr)) return start_failed(display_failure());
  // Set after GTK's start-up, which would otherwise capitalise it.
  gdk_set_program_class(identifier.c_str());
  follow_system_color_scheme();

  MainWindow main;
  // The desktop's clipboard and its applications are this host's own.
  HostServices desktop = services;
  add_desktop_services(desktop, post_to_main, [&main] { return main.window ? GTK_WINDOW(main.window) : nullptr; });
  add_drop_services(desktop);
  Dispatcher dispatcher(table, post_to_main, desktop);
  Bridge bridge{dispatcher, new_bridge_key()};
  const WebParts parts = make_web_parts(bridge);

  bool automation = false;
#ifdef QUARN_TEST_BUILD
  automation = automation_requested(args);
#else
  (void)args;
#endif

  g_main_window = &main;
  main.bridge = &bridge;
  main.window = make_main_window();
  const bool transparent = make_transparent(main.window);
  main.view = make_web_view(parts, automation);
  bridge.view = main.view;
  watch_drops(main.view);
  paint_behind_page(main.view, transparent);
  gtk_container_add(GTK_CONTAINER(main.window), GTK_WIDGET(main.view));
#ifdef QUARN_TEST_BUILD
  if (automation) allow_automation(parts.context, main.view);
#endif

  g_signal_connect(main.view, "load-changed", G_CALLBACK(on_load_changed), &main);
  g_signal_connect(main.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &main);
  g_signal_connect(main.view, "close", G_CALLBACK(on_view_close), &main);
  g_signal_connect(main.window, "destroy", G_CALLBACK(on_window_destroyed), &main);
  // A session logout or Ctrl-C closes the window properly, so the web
  // view's storage is written out like after a normal close.
  g_unix_signal_add(SIGTERM, on_stop_signal, &main);
  g_unix_signal_add(SIGINT, on_stop_signal, &main);

  webkit_web_view_load_uri(main.view, kStartUrl);
  gtk_widget_show_all(main.window);
  gtk_widget_grab_focus(GTK_WIDGET(main.view));
  gtk_main();
  g_main_window = nullptr;
  return main.exit_code;
}

void close_main_window() {
  if (g_main_window) close_window(g_main_window);
}

}  // namespace quarn::host::gtk

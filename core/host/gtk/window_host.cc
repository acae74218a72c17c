// Start-up and the windows: each window has its one web view and its own
// bridge, all over one web context; the process ends when the last window
// closes (its close button, the page, a signal, or a failed start).

#include "core/host/gtk/window_host.h"

#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/app/identity.h"
#include "core/commands/dispatch.h"
#include "core/host/bridge_script.h"
#include "core/host/gtk/clipboard.h"
#include "core/host/gtk/drops.h"
#include "core/host/gtk/footprint.h"
#include "core/host/gtk/instance.h"
#include "core/host/gtk/scheme.h"
#include "core/host/gtk/theme.h"
#include "core/host/gtk/web_view.h"
#include "core/host/gtk/window.h"
#include "core/host/live_folders.h"
#include "core/text/json.h"
#ifdef QUARN_TEST_BUILD
#include "core/host/gtk/automation.h"
#endif

namespace quarn::host::gtk {
namespace {

struct MainWindow {
  // The page's own services: the folders it watches are its window's.
  std::uint64_t id = 0;
  std::unique_ptr<HostServices> services;
  std::unique_ptr<Dispatcher> dispatcher;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<Bridge> bridge;
  bool page_loaded = false;
  // Events for the page, held until it has loaded.
  std::vector<std::string> waiting_events;
};

struct Host {
  std::span<const Command> table;
  const HostServices* services = nullptr;
  LiveFolders* live = nullptr;
  std::uint64_t windows_made = 0;
  WebParts parts{};
  // Closed windows stay listed until the program ends: a command may still
  // answer through their bridge.
  std::list<MainWindow> windows;
  MainWindow* last_used = nullptr;
  // The test build's automation hook asked for the next window (WebDriver
  // drives the first one).
  bool automation = false;
  int exit_code = 0;
};

// The program's host, while run() runs.
Host* g_host = nullptr;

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

void run_script(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void send_event(MainWindow& main, std::string_view name, std::string_view payload) {
  std::string script = event_script(name, payload);
  if (main.page_loaded) {
    run_script(main.view, script);
  } else {
    main.waiting_events.push_back(std::move(script));
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    forget_page(*main->bridge);
    // The page loading anew names its folders again.
    if (g_host) g_host->live->set(main->id, {});
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    main->page_loaded = true;
    for (const std::string& script : main->waiting_events) run_script(main->view, script);
    main->waiting_events.clear();
  }
}

// The page names the folder it shows in its title; the window's title
// follows, so the window list and the task bar tell windows apart.
void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  const char* title = webkit_web_view_get_title(view);
  if (!main->window) return;
  const std::string fallback(app::kWindowTitle);
  gtk_window_set_title(GTK_WINDOW(main->window), title && *title ? title : fallback.c_str());
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  if (g_host) g_host->last_used = static_cast<MainWindow*>(data);
  return FALSE;
}

// Every way out of a window (the close button, the page, a signal, a failed
// start) ends here, once.
void close_window(MainWindow* main) {
  if (GtkWidget* window = std::exchange(main->window, nullptr)) gtk_widget_destroy(window);
}

void close_all_windows() {
  if (!g_host) return;
  for (MainWindow& main : g_host->windows) close_window(&main);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  main->window = nullptr;
  main->bridge->shelf.clear();
  if (g_host) g_host->live->set(main->id, {});
  if (g_host && g_host->last_used == main) g_host->last_used = nullptr;
  release_application();
}

// A web process that dies before the page ever showed means the web view
// cannot work here: that is a failed start. Later, the page is loaded again.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* main = static_cast<MainWindow*>(data);
  if (!main->window || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  if (!main->page_loaded) {
    if (g_host) g_host->exit_code = start_failed("the web view's process ended before the page was shown");
    close_window(main);
    return;
  }
  std::cerr << "Quarn: the page's web process ended; loading the page again" << std::endl;
  main->page_loaded = false;
  webkit_web_view_load_uri(view, kStartUrl);
}

// The page may close its window (WebDriver's Close Window does); that ends
// the window like the title bar's close button.
void on_view_close(WebKitWebView*, gpointer data) { close_window(static_cast<MainWindow*>(data)); }

gboolean on_stop_signal(gpointer) {
  const bool any = g_host && std::any_of(g_host->windows.begin(), g_host->windows.end(),
                                         [](const MainWindow& main) { return main.window != nullptr; });
  close_all_windows();
  // Waiting for a call without a window, nothing needs writing out.
  if (!any) quit_application();
  return G_SOURCE_CONTINUE;
}

// The page's "open" event: each folder in a tab, its entries selected.
std::string open_event(const ShowRequest& request, bool replace) {
  std::string out;
  text::JsonWriter json(out);
  json.open_object().key("folders").open_array();
  for (const FolderToShow& folder : request.folders) {
    json.open_object().key("path").string(folder.folder).key("select").open_array();
    for (const std::string& entry : folder.select) json.string(entry);
    json.close_array().close_object();
  }
  json.close_array().key("replace").boolean(replace).close_object();
  return out;
}

MainWindow& open_window(Host& host) {
  MainWindow& main = host.windows.emplace_back();
  main.id = ++host.windows_made;
  main.services = std::make_unique<HostServices>(*host.services);
  // A call still on its way when the window closed watches nothing.
  main.services->watch_folders = [&host, &main](const std::vector<std::string>& folders) {
    return host.live->set(main.id, main.window ? folders : std::vector<std::string>{});
  };
  main.dispatcher = std::make_unique<Dispatcher>(host.table, post_to_main, *main.services);
  main.bridge.reset(new Bridge{*main.dispatcher, new_bridge_key()});
  main.window = make_main_window();
  const bool transparent = make_transparent(main.window);
  const bool automation = std::exchange(host.automation, false);
  main.view = make_web_view(host.parts, *main.bridge, automation);
  watch_drops(main.view);
  paint_behind_page(main.view, transparent);
  gtk_container_add(GTK_CONTAINER(main.window), GTK_WIDGET(main.view));
#ifdef QUARN_TEST_BUILD
  if (automation) allow_automation(host.parts.context, main.view);
#endif
  g_signal_connect(main.view, "load-changed", G_CALLBACK(on_load_changed), &main);
  g_signal_connect(main.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &main);
  g_signal_connect(main.view, "close", G_CALLBACK(on_view_close), &main);
  g_signal_connect(main.view, "notify::title", G_CALLBACK(on_title_changed), &main);
  g_signal_connect(main.window, "focus-in-event", G_CALLBACK(on_focus_in), &main);
  g_signal_connect(main.window, "destroy", G_CALLBACK(on_window_destroyed), &main);
  hold_application();

  webkit_web_view_load_uri(main.view, kStartUrl);
  gtk_widget_show_all(main.window);
  gtk_widget_grab_focus(GTK_WIDGET(main.view));
  host.last_used = &main;
  return main;
}

MainWindow* window_in_use(Host& host) {
  if (host.last_used && host.last_used->window) return host.last_used;
  for (auto it = host.windows.rbegin(); it != host.windows.rend(); ++it) {
    if (it->window) return &*it;
  }
  return nullptr;
}

// A new window (asked for, or the first) shows the first folder in its first
// tab; a window in use gets the folders as new tabs and comes to the front.
void show(Host& host, const ShowRequest& request) {
  MainWindow* main = request.new_window ? nullptr : window_in_use(host);
  const bool fresh = main == nullptr;
  if (fresh) main = &open_window(host);
  if (!request.folders.empty()) send_event(*main, "open", open_event(request, fresh));
  if (!fresh) gtk_window_present(GTK_WINDOW(main->window));
}

// Before the first window: GTK, the program's name for the window system,
// and the web context every window's view shares.
bool start_windows(Host& host) {
  lighten_libraries();
  // GTK is not given the arguments: they are not its own.
  if (!gtk_init_check(nullptr, nullptr)) {
    host.exit_code = start_failed(display_failure());
    return false;
  }
  // Set after GTK's start-up, which would otherwise capitalise it.
  gdk_set_program_class(std::string(app::kIdentifier).c_str());
  follow_system_color_scheme();
  host.parts = make_web_parts();
  // A session logout or Ctrl-C closes the windows properly, so the web
  // view's storage is written out like after a normal close.
  g_unix_signal_add(SIGTERM, on_stop_signal, nullptr);
  g_unix_signal_add(SIGINT, on_stop_signal, nullptr);
  return true;
}

}  // namespace

int run(std::span<const Command> table, const HostServices& services, std::span<char* const> args) {
  // WM_CLASS (name and class) must match the desktop entry's StartupWMClass.
  g_set_prgname(std::string(app::kIdentifier).c_str());
  // The desktop's clipboard, its applications and the files other programs
  // drop are this host's own; the chooser belongs to the window in use.
  HostServices desktop = services;
  add_desktop_services(desktop, post_to_main, []() -> GtkWindow* {
    MainWindow* main = g_host ? window_in_use(*g_host) : nullptr;
    return main ? GTK_WINDOW(main->window) : nullptr;
  });
  add_drop_services(desktop);
  Host host;
  host.table = table;
  host.services = &desktop;
  // A change is told on the UI thread to the window whose page shows the folder.
  LiveFolders live([](std::uint64_t page, const std::string& folder) {
    post_to_main([page, folder] {
      if (!g_host) return;
      for (MainWindow& main : g_host->windows) {
        if (main.id == page && main.window) send_event(main, "changed", changed_event(folder));
      }
    });
  });
  host.live = &live;
  g_host = &host;
#ifdef QUARN_TEST_BUILD
  host.automation = automation_requested(args);
#endif
  InstanceHooks hooks{
      .start = [&host] { return start_windows(host); },
      .show = [&host](const ShowRequest& request) { show(host, request); },
  };
  const int code = run_instance(args, std::move(hooks));
  g_host = nullptr;
  return host.exit_code != 0 ? host.exit_code : code;
}

void close_main_window() { close_all_windows(); }

}  // namespace quarn::host::gtk

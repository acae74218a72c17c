#include "core/host/gtk/drops.h"

#include <mutex>
#include <optional>
#include <string>

#include "core/host/file_uris.h"

namespace quarn::host::gtk {
namespace {

// The URI list of the drag over the window; read by a worker, written on
// the UI thread.
std::mutex g_lock;
std::optional<std::string> g_dropped;

// Connected before the web view's own handler, which still runs: the data
// is only looked at here.
void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
  if (!data || gtk_selection_data_get_data_type(data) != gdk_atom_intern_static_string("text/uri-list")) return;
  const gint length = gtk_selection_data_get_length(data);
  if (length < 0) return;
  std::string bytes(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), static_cast<std::size_t>(length));
  std::lock_guard lock(g_lock);
  g_dropped = std::move(bytes);
}

Expected<std::optional<ClipboardFiles>> take_dropped() {
  std::optional<std::string> list;
  {
    std::lock_guard lock(g_lock);
    list.swap(g_dropped);
  }
  if (!list) return std::optional<ClipboardFiles>();
  return files_of_uri_list(*list);
}

}  // namespace

void watch_drops(WebKitWebView* view) { g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr); }

void add_drop_services(HostServices& services) { services.take_dropped = take_dropped; }

}  // namespace quarn::host::gtk

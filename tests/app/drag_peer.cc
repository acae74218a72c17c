// quarn-drag-peer: another program for the drag and drop tests of the real
// window. Its window (placed at the x, y given first) has a source on the
// left whose drag carries the other arguments as a text/uri-list, and a
// target on the right that prints every URI list dropped on it as one line
// of JSON on standard output. It prints "ready" once its window is shown.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_uris;

const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};

void give(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(g_uris.data()),
                         static_cast<gint>(g_uris.size()));
}

void received(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time) {
  const gint length = gtk_selection_data_get_length(data);
  std::string text =
      length > 0 ? std::string(reinterpret_cast<const char*>(gtk_selection_data_get_data(data)), length) : "";
  std::string line = "{\"uris\":\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      line += '\\';
      line += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      line += escaped;
    } else {
      line += static_cast<char>(c);
    }
  }
  line += "\"}\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  gtk_drag_finish(context, TRUE, FALSE, time);
}

gboolean announce(gpointer) {
  std::puts("ready");
  std::fflush(stdout);
  return G_SOURCE_REMOVE;
}

GtkWidget* area(const char* name) {
  GtkWidget* box = gtk_event_box_new();
  gtk_widget_set_size_request(box, 150, 200);
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new(name));
  return box;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 3) {
    std::fputs("usage: quarn-drag-peer X Y [URI...]\n", stderr);
    return 2;
  }
  for (int i = 3; i < argc; ++i) g_uris += std::string(argv[i]) + "\r\n";
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag Peer");
  gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* source = area("source");
  GtkWidget* target = area("target");
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, kTargets, 1,
                      static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  g_signal_connect(source, "drag-data-get", G_CALLBACK(give), nullptr);
  gtk_drag_dest_set(target, GTK_DEST_DEFAULT_ALL, kTargets, 1,
                    static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  g_signal_connect(target, "drag-data-received", G_CALLBACK(received), nullptr);
  gtk_box_pack_start(GTK_BOX(row), source, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), target, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), row);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  g_timeout_add(300, announce, nullptr);
  gtk_main();
  return 0;
}

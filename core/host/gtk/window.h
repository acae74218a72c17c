// The main window: title, first and minimum size, icon, and whether it can
// be transparent. It is created once and never recreated.
#pragma once

#include <gtk/gtk.h>

namespace quarn::host::gtk {

// A toplevel titled "Quarn", 1280x800 at first and never smaller than
// 720x480, placed by the window manager, with the application icon.
GtkWidget* make_main_window();

// Gives the window an RGBA visual when a compositor runs, so the page's
// translucent colours show the desktop through; false when it stays opaque.
bool make_transparent(GtkWidget* window);

}  // namespace quarn::host::gtk

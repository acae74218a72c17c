// Light or dark, following the system, and what the window paints behind the
// page: nothing where a compositor runs, the theme's solid colour elsewhere.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quarn::host::gtk {

// Reads the desktop's colour-scheme setting through the settings portal,
// when a session bus is there, and keeps GTK's
// gtk-application-prefer-dark-theme in step with it; WebKit derives the
// page's prefers-color-scheme from that. Never waits: the answer arrives on
// the main loop.
void follow_system_color_scheme();

// Whether GTK's current settings ask for a dark look, by the same rule
// WebKit uses for prefers-color-scheme.
bool theme_is_dark(GtkSettings* settings);

// Paints nothing behind the page when `transparent`, otherwise the solid
// background of the current theme, kept up to date when the theme changes.
void paint_behind_page(WebKitWebView* view, bool transparent);

}  // namespace quarn::host::gtk

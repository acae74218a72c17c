// What the window's web processes may cost: the window shows one local page
// of lists and text, so WebKit is told so (no caches meant for browsing, an
// early release of memory under pressure) and every web feature the page
// never uses stays off.
#pragma once

#include <webkit2/webkit2.h>

namespace quarn::host::gtk {

// Before GTK starts: what GTK and WebKit read from the environment once, at
// start, in this process and in the web processes it starts.
void lighten_libraries();

// Memory pressure settings for the network process; before any context
// exists (WebKit reads them when it starts that process).
void limit_network_process_memory();

// A new context over `profile` whose web process releases memory early.
WebKitWebContext* make_light_context(WebKitWebsiteDataManager* profile);

// The page's features only.
void switch_off_unused_features(WebKitSettings* settings);

}  // namespace quarn::host::gtk

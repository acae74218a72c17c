// Files dropped on the window by other programs. The web view hands the
// page a file drop without the files' addresses, so the host keeps the URI
// list the drag carried and the page asks for it when the drop lands.
#pragma once

#include <webkit2/webkit2.h>

#include "core/commands/host_services.h"

namespace quarn::host::gtk {

// Keeps the URI list of every drag that reaches `view`.
void watch_drops(WebKitWebView* view);

// Fills in the operation that takes the last drop's files.
void add_drop_services(HostServices& services);

}  // namespace quarn::host::gtk

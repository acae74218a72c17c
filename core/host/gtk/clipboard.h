// The desktop's clipboard of files and the application chooser, as the
// window host's services: the files the page copies or cuts go on the
// CLIPBOARD selection in the forms other programs read (a URI list, the
// copied-files list with its copy or cut, plain paths), and a paste takes
// them from whichever program put them there.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "core/commands/host_services.h"

namespace quarn::host::gtk {

using PostToMain = std::function<void(std::function<void()>)>;

// Fills in the clipboard and chooser operations of `services`. `post` runs
// a job on the UI thread; `window` gives the main window (or null) that the
// chooser belongs to.
void add_desktop_services(HostServices& services, PostToMain post, std::function<GtkWindow*()> window);

}  // namespace quarn::host::gtk

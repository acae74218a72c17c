// org.freedesktop.FileManager1, which other programs call for "Show in
// folder": ShowFolders opens each folder in a tab, ShowItems opens each
// item's folder with the items selected, ShowItemProperties does that too,
// and the preview pane then shows the selected item. The name is taken only
// while no other program owns it, never replacing that owner.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "core/host/gtk/instance.h"

namespace quarn::host::gtk {

inline constexpr char kFileManagerName[] = "org.freedesktop.FileManager1";
inline constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";

// Serves the interface on `connection` from now on and asks for the name;
// `show` gets each call's request.
void serve_file_manager(GDBusConnection* connection, std::function<void(const ShowRequest&)> show);

}  // namespace quarn::host::gtk

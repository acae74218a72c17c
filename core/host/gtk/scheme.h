// The quarn:// scheme: the page's own origin. It serves the embedded assets,
// local files for image previews, and the command bridge's endpoint.
#pragma once

#include <webkit2/webkit2.h>

#include "core/host/gtk/message_bridge.h"

namespace quarn::host::gtk {

inline constexpr char kScheme[] = "quarn";
inline constexpr char kStartUrl[] = "quarn://app/index.html";
// What a percent-encoded absolute path is appended to for a local file.
inline constexpr char kFileUrlPrefix[] = "quarn://app/fs/";

// Registers the scheme on `context` before any view exists. A request finds
// its view's bridge (attach_bridge()); one from a view without a bridge gets
// the page's files only.
void register_app_scheme(WebKitWebContext* context);

}  // namespace quarn::host::gtk

// What the web views are made of: a persistent per-user profile, the quarn://
// scheme and the settings, shared by every window's view; and each view's own
// user content, the bridge script with its own key.
#pragma once

#include <webkit2/webkit2.h>

#include "core/host/gtk/message_bridge.h"

namespace quarn::host::gtk {

struct WebParts {
  WebKitWebContext* context;
  WebKitSettings* settings;
};

WebParts make_web_parts();

// A new view over `parts` carrying `bridge` (which must outlive it), not yet
// loading anything.
WebKitWebView* make_web_view(const WebParts& parts, Bridge& bridge, bool controlled_by_automation);

}  // namespace quarn::host::gtk

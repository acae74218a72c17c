// What the web view is made of: a persistent per-user profile, the quarn://
// scheme, the bridge script and the settings. Shared by every view the
// program creates (there is one; automation may ask for it again).
#pragma once

#include <webkit2/webkit2.h>

#include "core/host/gtk/message_bridge.h"

namespace quarn::host::gtk {

struct WebParts {
  WebKitWebContext* context;
  WebKitUserContentManager* content;
  WebKitSettings* settings;
};

// `bridge` must live as long as the parts.
WebParts make_web_parts(Bridge& bridge);

// A new view over `parts`, not yet loading anything.
WebKitWebView* make_web_view(const WebParts& parts, bool controlled_by_automation);

}  // namespace quarn::host::gtk

// Test build only: lets WebKitWebDriver drive the real program. A release
// build compiles none of this and never reads its arguments.
#pragma once

#include <span>

#include <webkit2/webkit2.h>

namespace quarn::host::gtk {

// True when WebKitWebDriver started this process: the argument
// "--automation" (the test harness passes it as the driver's browser
// argument) together with the driver's WEBKIT_INSPECTOR_SERVER address.
bool automation_requested(std::span<char* const> args);

// Allows automation on `context`; a session the driver starts gets `view`
// (created controlled by automation) as its browsing context.
void allow_automation(WebKitWebContext* context, WebKitWebView* view);

}  // namespace quarn::host::gtk

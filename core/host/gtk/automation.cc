// The automation hook of the test build: WebKitWebDriver launches the program
// with "--automation" and WEBKIT_INSPECTOR_SERVER set, connects to it, and
// drives the one main view.

#include "core/host/gtk/automation.h"

#include <string>
#include <string_view>

#include "core/app/identity.h"

namespace quarn::host::gtk {
namespace {

constexpr std::string_view kFlag = "--automation";

// The driver asks for a browsing context when its session starts (and for a
// new one on "New Window"); there is only ever the main view to give.
WebKitWebView* hand_out_view(WebKitAutomationSession*, gpointer view) { return WEBKIT_WEB_VIEW(view); }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(app::kProductName).c_str());
  webkit_application_info_set_version(info, app::kVersionMajor, app::kVersionMinor, app::kVersionPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(hand_out_view), view);
}

}  // namespace

bool automation_requested(std::span<char* const> args) {
  const char* server = g_getenv("WEBKIT_INSPECTOR_SERVER");
  if (!server || !*server) return false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] && args[i] == kFlag) return true;
  }
  return false;
}

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

}  // namespace quarn::host::gtk

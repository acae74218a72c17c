#include "core/host/gtk/navigation.h"

#include <gio/gio.h>

#include <string>

namespace quarn::host::gtk {
namespace {

constexpr std::string_view kOwnOrigin = "quarn://app/";
constexpr std::string_view kFilePathSegment = "fs/";

std::string_view uri_of(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

// Only what the user clicked goes to the browser, so a page's script cannot
// open tabs on its own; any other address is simply not followed.
void open_in_browser(WebKitNavigationAction* action) {
  std::string_view uri = uri_of(action);
  if (!webkit_navigation_action_is_user_gesture(action)) return;
  if (!uri.starts_with("http://") && !uri.starts_with("https://")) return;
  g_app_info_launch_default_for_uri(std::string(uri).c_str(), nullptr, nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;  // what to do with a response: WebKit's choice
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  // An empty document is let through as well: it runs nothing, gets no
  // bridge and no key, and shows only the window behind the view.
  std::string_view uri = uri_of(action);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (is_own_page(uri) || uri == "about:blank")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  open_in_browser(action);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

bool is_own_page(std::string_view uri) {
  // Local files are served under the page's origin for its pictures; opened
  // as a document, one would be a page of that origin that gets the bridge.
  return uri.starts_with(kOwnOrigin) && !uri.substr(kOwnOrigin.size()).starts_with(kFilePathSegment);
}

void keep_to_own_page(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace quarn::host::gtk

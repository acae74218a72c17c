// The web context, the user content and the settings behind the web view.

#include "core/host/gtk/web_view.h"

#include <string>

#include "core/app/identity.h"
#include "core/host/bridge_script.h"
#include "core/host/gtk/footprint.h"
#include "core/host/gtk/navigation.h"
#include "core/host/gtk/scheme.h"

namespace quarn::host::gtk {
namespace {

// The page's local storage lives in the data folder and survives restarts
// and updates; what WebKit only caches goes to the cache folder, which the
// user (or a cleaner) may empty at any time.
WebKitWebsiteDataManager* make_profile() {
  const std::string identifier(app::kIdentifier);
  gchar* data = g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr);
  WebKitWebsiteDataManager* profile =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);
  return profile;
}

// `window.__quarn` exists before the page's first script runs.
WebKitUserContentManager* make_content(Bridge& bridge) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script_text =
      bridge_script(kFileUrlPrefix, message_transport(bridge), bridge.dispatcher.services().updates_itself);
  // Only into the main frame of the page's own origin: any other document
  // never sees the bridge.
  const gchar* const own_page[] = {"quarn://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(script_text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_page, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  connect_message_bridge(content, bridge);
  return content;
}

}  // namespace

WebParts make_web_parts() {
  limit_network_process_memory();
  WebKitWebsiteDataManager* profile = make_profile();
  WebKitWebContext* context = make_light_context(profile);
  g_object_unref(profile);
  register_app_scheme(context);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  switch_off_unused_features(settings);
#ifdef QUARN_TEST_BUILD
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  return {context, settings};
}

WebKitWebView* make_web_view(const WebParts& parts, Bridge& bridge, bool controlled_by_automation) {
  WebKitUserContentManager* content = make_content(bridge);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts.context, "user-content-manager",
                                            content, "settings", parts.settings, "is-controlled-by-automation",
                                            static_cast<gboolean>(controlled_by_automation), nullptr));
  g_object_unref(content);
  attach_bridge(view, bridge);
  keep_to_own_page(view);
  return view;
}

}  // namespace quarn::host::gtk

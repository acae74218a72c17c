#include "core/host/gtk/footprint.h"

#include "core/platform/environment.h"

namespace quarn::host::gtk {
namespace {

// A web process above a third of this starts giving caches back; above
// two thirds it collects harder. Nothing is ever killed: a window that lost
// its page would lose the user's tabs.
constexpr guint kWebProcessMemoryMB = 160;
constexpr guint kNetworkProcessMemoryMB = 48;

WebKitMemoryPressureSettings* pressure(guint limit_mb) {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, limit_mb);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.66);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  return settings;
}

}  // namespace

void lighten_libraries() {
  // GTK would load the GL driver (Mesa with LLVM) when it opens the display,
  // only to pick visuals for GL drawing the window never does.
  platform::set_for_own_processes("GDK_GL", "disable");
  // With acceleration off the page is painted in shared memory; the DMA-BUF
  // renderer would only set up the GPU in this process for nothing (4 MB).
  platform::set_for_own_processes("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
}

void limit_network_process_memory() {
  WebKitMemoryPressureSettings* settings = pressure(kNetworkProcessMemoryMB);
  webkit_website_data_manager_set_memory_pressure_settings(settings);
  webkit_memory_pressure_settings_free(settings);
}

WebKitWebContext* make_light_context(WebKitWebsiteDataManager* profile) {
  WebKitMemoryPressureSettings* settings = pressure(kWebProcessMemoryMB);
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", profile,
                                                  "memory-pressure-settings", settings, nullptr));
  webkit_memory_pressure_settings_free(settings);
  // One document, never browsed away from: no page or resource caches.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void switch_off_unused_features(WebKitSettings* settings) {
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);
  webkit_settings_set_enable_webaudio(settings, FALSE);
  webkit_settings_set_enable_media(settings, FALSE);
  webkit_settings_set_enable_mediasource(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_encrypted_media(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  webkit_settings_set_enable_site_specific_quirks(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace quarn::host::gtk

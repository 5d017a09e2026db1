/*
 * Applies the one-page settings to a web view and, when WebDriver started the program, asks WebKit
 * for CPU rasterisation before any web process can inherit the environment. set_feature is the
 * path by which a feature is switched off by its identifier.
 */
#include "platform/linux/shell/web_view_settings.h"

#include <cstdlib>
#include <string_view>

namespace tavik::shell {
namespace {

// Walks WebKit's full feature list and compares each identifier. Only the first match is changed.
// An identifier that no feature has leaves the settings as they were, without any error. The list
// is released on both paths.
void set_feature(WebKitSettings* settings, std::string_view identifier, bool enabled) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
      break;
    }
  }
  webkit_feature_list_unref(features);
}

}  // namespace

void apply_one_page_settings(WebKitSettings* settings, bool driven_by_webdriver) {
  if (!driven_by_webdriver)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  set_feature(settings, "LinkDNSPrefetch", false);
}

bool started_by_webdriver() {
#ifdef TAVIK_AUTOMATION_MODE
  return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#else
  return false;
#endif
}

void prepare_rendering_environment() {
  // Passing zero as the overwrite flag keeps any value that is already set.
  if (started_by_webdriver()) ::setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace tavik::shell

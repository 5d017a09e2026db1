/*
 * Opens a URL through GIO in one of two ways. With no application named, the scheme's default
 * handler opens it. Otherwise find_application scans the installed applications for a matching
 * desktop id, and the URL is launched with that one. Each failed launch becomes an error naming
 * the URL and GIO's message, or "unknown error" when GIO set none.
 */
#include "platform/linux/plugins/gio_uri_launcher.h"

#include <gio/gio.h>

#include "platform/linux/glib/glib_ptr.h"

namespace tavik::plugins {
namespace {

// The installed application whose desktop id is `name` or `name` + ".desktop".
glib::GObjectPtr<GAppInfo> find_application(const std::string& name) {
  const glib::GObjectListPtr all(g_app_info_get_all());
  for (GList* item = all.get(); item != nullptr; item = item->next) {
    auto* info = G_APP_INFO(item->data);
    const char* id = g_app_info_get_id(info);
    // The bare id and the id plus ".desktop" both match, so "foo" finds an application whose id is
    // "foo.desktop".
    if (id != nullptr && (name == id || name + ".desktop" == id))
      return glib::retain_gobject(info);
  }
  return nullptr;
}

}  // namespace

Result<void> launch_uri_with_gio(const std::string& url, const std::optional<std::string>& with) {
  GError* raw_error = nullptr;
  if (!with) {
    const gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw_error);
    const glib::GErrorPtr error(raw_error);
    if (!launched) return make_error("Failed to open url " + url + ": " + (error ? error->message : "unknown error"));
    return {};
  }
  auto app = find_application(*with);
  if (!app) return make_error("Failed to open url " + url + ": no application named " + *with);
  // A one-element list on the stack: zero-initialising leaves next and prev null, so GIO sees
  // exactly this one URI.
  GList uris{};
  uris.data = const_cast<char*>(url.c_str());
  const gboolean launched = g_app_info_launch_uris(app.get(), &uris, nullptr, &raw_error);
  const glib::GErrorPtr error(raw_error);
  if (!launched) return make_error("Failed to open url " + url + ": " + (error ? error->message : "unknown error"));
  return {};
}

}  // namespace tavik::plugins

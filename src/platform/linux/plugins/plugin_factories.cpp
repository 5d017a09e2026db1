// The five plugins as the program registers them.

#include "platform/backend.h"
#include "platform/linux/plugins/dialog_plugin.h"
#include "platform/linux/plugins/gio_uri_launcher.h"
#include "platform/linux/plugins/log_plugin.h"
#include "platform/linux/plugins/os_info.h"
#include "platform/linux/plugins/store_plugin.h"

namespace tavik::platform {

// OS facts are collected once, here, when the plugin is made. The plugin answers from that
// snapshot for as long as it lives.
std::unique_ptr<Plugin> make_os_plugin() { return plugins::make_os_plugin_instance(plugins::collect_os_facts()); }
std::unique_ptr<Plugin> make_dialog_plugin() { return plugins::make_dialog_plugin_instance(); }
std::unique_ptr<Plugin> make_log_plugin() { return plugins::make_log_plugin_instance(); }
std::unique_ptr<Plugin> make_store_plugin() { return plugins::make_store_plugin_instance(); }
std::unique_ptr<Plugin> make_opener_plugin() {
  // The opener receives the GIO launcher, so open_url goes to the default handler for the URL's
  // scheme or to a named desktop application.
  return plugins::make_opener_plugin_instance(&plugins::launch_uri_with_gio);
}

}  // namespace tavik::platform

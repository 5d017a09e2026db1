/*
 * Routes page requests named "plugin:<plugin>|<command>": it tests the prefix, splits plugin from
 * command, and checks the permission table before the split is used. Because grants are checked
 * before the split, a key that is both refused and malformed reads "not allowed" rather than "not
 * found".
 */
#include "platform/linux/shell/command_route.h"

namespace tavik::shell {

bool is_plugin_request(std::string_view name) { return name.starts_with(kPluginPrefix); }

std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  if (!is_plugin_request(name)) return std::nullopt;
  name.remove_prefix(kPluginPrefix.size());
  const auto bar = name.find('|');
  // Examples: "plugin:window|close" has its bar at 6 and gives {"window", "close"};
  // "plugin:|close", "plugin:window|" and "plugin:window" give nothing.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
  return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

std::string not_allowed_text(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

std::string not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

Result<PluginCommand> authorize_plugin_command(std::string_view key,
                                               const context::PermissionAuthority* permissions,
                                               std::string_view window_label,
                                               std::string_view webview_label) {
  if (permissions == nullptr) return make_error(not_allowed_text(key));
  const auto grants = permissions->resolve_access(key, window_label, webview_label, true);
  // An empty grant list is refused the same way as no answer at all.
  if (!grants || grants->empty()) return make_error(not_allowed_text(key));
  auto split = split_plugin_command(key);
  if (!split) return make_error(not_found_text(key));
  return *split;
}

}  // namespace tavik::shell

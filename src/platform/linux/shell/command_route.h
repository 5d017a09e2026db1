#pragma once
// Where a page's request goes: "plugin:<name>|<command>" requests pass the permission
// table first; every other name belongs to the application's own command handler.

#include <optional>
#include <string>
#include <string_view>

#include "context/application_context.h"
#include "util/result.h"

namespace tavik::shell {

inline constexpr std::string_view kPluginPrefix = "plugin:";

struct PluginCommand {
  std::string plugin;
  std::string command;
};

bool is_plugin_request(std::string_view name);

// Splits "plugin:window|close" into {"window", "close"}; nothing when malformed.
std::optional<PluginCommand> split_plugin_command(std::string_view name);

// The permission check for a plugin request from one of the application's own pages.
Result<PluginCommand> authorize_plugin_command(std::string_view key,
                                               const context::PermissionAuthority* permissions,
                                               std::string_view window_label,
                                               std::string_view webview_label);

std::string not_allowed_text(std::string_view key);
std::string not_found_text(std::string_view name);

}  // namespace tavik::shell

#pragma once
// Permission manifests: each plugin's commands, the allow-/deny- permission derived for
// every command, extra permissions (scopes) and the `default` permission set.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"

namespace tavik::tools {

struct ScopeValue {
  std::string key;    // "url"
  std::string value;  // "https://*"
  bool operator==(const ScopeValue&) const = default;
};

struct Permission {
  std::string identifier;
  std::vector<std::string> allow;  // command names
  std::vector<std::string> deny;
  std::vector<ScopeValue> scope_allow;
  std::vector<ScopeValue> scope_deny;
};

struct Manifest {
  std::string name;                   // "core:window"
  std::optional<std::string> plugin;  // "window"; none for a manifest without commands
  std::vector<std::string> commands;
  std::map<std::string, Permission> permissions;
  std::map<std::string, std::vector<std::string>> sets;  // identifier -> references
};

using Manifests = std::map<std::string, Manifest>;

// "allow-set-focus" for "set_focus".
std::string permission_name(std::string_view prefix, std::string_view command);

Manifests parse_manifests(const Json& json, const std::string& where);
Manifests read_manifests(const std::filesystem::path& path);

}  // namespace tavik::tools

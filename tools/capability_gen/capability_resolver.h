#pragma once
// Resolves capabilities against the manifests into the table the shell consults: every
// command key with the grants that allow or deny it, and the plugins' global scopes.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "manifests.h"

namespace tavik::tools {

struct Capability {
  std::string identifier;
  std::vector<std::string> windows;   // glob patterns
  std::vector<std::string> webviews;  // glob patterns
  bool local = true;
  std::vector<std::string> permissions;  // "core:window:allow-close", "dialog:default"
};

Capability parse_capability(const Json& json, const std::string& where);
// Every *.json file of the directory, in file-name order.
std::vector<Capability> read_capabilities(const std::filesystem::path& directory);

struct ResolvedGrant {
  bool local = true;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool operator==(const ResolvedGrant&) const = default;
};

struct GlobalScope {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;
};

struct ResolvedTable {
  std::map<std::string, std::vector<ResolvedGrant>> allowed;  // "plugin:window|close" -> grants
  std::map<std::string, std::vector<ResolvedGrant>> denied;
  std::map<std::string, GlobalScope> global_scopes;  // plugin name -> scope
};

// One grant per capability entry that reaches a command (an entry that reaches it twice,
// through nested sets, counts once).
ResolvedTable resolve_capabilities(const Manifests& manifests, const std::vector<Capability>& capabilities);

}  // namespace tavik::tools

#pragma once
// The shape of the generated, resolved permission table: command keys sorted bytewise,
// each with the grants that allow (or deny) it, plus per-plugin global scopes.

#include <span>
#include <string_view>

namespace tavik::context {

struct GrantRecord {
  bool local;                                  // the application's own pages
  std::span<const std::string_view> windows;   // glob patterns over window labels
  std::span<const std::string_view> webviews;  // glob patterns over web-view labels
};

struct CommandRecord {
  std::string_view key;  // "plugin:window|close"
  std::span<const GrantRecord> grants;
};

struct ScopeValueRecord {
  std::string_view key;    // "url"
  std::string_view value;  // "https://*"
};

struct GlobalScopeRecord {
  std::string_view plugin;  // "opener"
  std::span<const ScopeValueRecord> allow;
  std::span<const ScopeValueRecord> deny;
};

struct PermissionTable {
  std::span<const CommandRecord> allowed;  // sorted by key
  std::span<const CommandRecord> denied;   // sorted by key
  std::span<const GlobalScopeRecord> global_scopes;
};

}  // namespace tavik::context

#pragma once
// The permission authority over a resolved table: binary search by command key, then
// glob matching of the calling window and web view against each grant.

#include <optional>
#include <string_view>
#include <vector>

#include "context/application_context.h"
#include "context/glob_pattern.h"
#include "context/permission_table.h"
#include "util/result.h"

namespace tavik::context {

class TablePermissionAuthority final : public PermissionAuthority {
 public:
  // Fails when a window or web-view pattern does not parse or the keys are not sorted.
  static Result<TablePermissionAuthority> create(const PermissionTable& table);

  std::optional<std::vector<Grant>> resolve_access(std::string_view command_key,
                                                   std::string_view window_label,
                                                   std::string_view webview_label,
                                                   bool local_origin) const override;
  std::vector<ScopeEntry> global_scope_allow(std::string_view plugin) const override;
  std::size_t allowed_command_count() const override { return table_.allowed.size(); }

 private:
  struct CompiledGrant {
    Grant grant;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;

    bool applies(std::string_view window_label, std::string_view webview_label, bool local_origin) const;
  };
  using CompiledGrants = std::vector<CompiledGrant>;

  static Result<std::vector<CompiledGrants>> compile(std::span<const CommandRecord> commands);
  static const CommandRecord* find(std::span<const CommandRecord> commands, std::string_view key,
                                   std::size_t* index);

  PermissionTable table_;
  std::vector<CompiledGrants> allowed_;  // parallel to table_.allowed
  std::vector<CompiledGrants> denied_;   // parallel to table_.denied
};

}  // namespace tavik::context

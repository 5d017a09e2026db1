/*
 * A test double for context::PermissionAuthority built on two key sets. resolve_access gives
 * nullopt for an unknown key, and an empty grant list for a key in the second set or for a request
 * from a non-local origin. Otherwise it returns one grant built with true and a "*" entry. The two
 * unnamed text arguments are ignored.
 */
#pragma once
// A permission table for tests: the listed keys are granted to every window.

#include <set>
#include <string>

#include "context/application_context.h"

namespace tavik::shell::testing {

class FakePermissions final : public context::PermissionAuthority {
 public:
  explicit FakePermissions(std::set<std::string, std::less<>> granted,
                           std::set<std::string, std::less<>> listed_without_grant = {})
      : granted_(std::move(granted)), empty_(std::move(listed_without_grant)) {}

  std::optional<std::vector<context::Grant>> resolve_access(std::string_view key, std::string_view,
                                                            std::string_view,
                                                            bool local_origin) const override {
    // The no-grant set is checked first, so a key listed in both sets gets no grant.
    if (empty_.contains(key)) return std::vector<context::Grant>{};
    if (!granted_.contains(key)) return std::nullopt;
    if (!local_origin) return std::vector<context::Grant>{};
    return std::vector<context::Grant>{context::Grant{true, {"*"}, {}}};
  }
  std::vector<context::ScopeEntry> global_scope_allow(std::string_view) const override { return {}; }
  std::size_t allowed_command_count() const override { return granted_.size(); }

 private:
  std::set<std::string, std::less<>> granted_;
  std::set<std::string, std::less<>> empty_;
};

}  // namespace tavik::shell::testing

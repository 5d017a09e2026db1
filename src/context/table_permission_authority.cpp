/*
 * Answers permission queries from the generated table. create checks that the allowed and denied
 * command lists are strictly sorted by key, and compiles every grant's glob patterns up front. The
 * compiled lists sit in vectors parallel to the table's spans, so entry i of allowed_ or denied_
 * belongs to record i. resolve_access binary-searches the command key; any deny grant that applies
 * empties the answer, and otherwise the allowed grants that apply are returned.
 */
#include "context/table_permission_authority.h"

#include <algorithm>
#include <string>

namespace tavik::context {
namespace {

// Stops at the first pattern that does not parse and returns its error.
Result<std::vector<GlobPattern>> compile_patterns(std::span<const std::string_view> patterns) {
  std::vector<GlobPattern> out;
  out.reserve(patterns.size());
  for (auto pattern : patterns) {
    auto glob = GlobPattern::parse(pattern);
    if (!glob) return make_error(glob.error());
    out.push_back(std::move(*glob));
  }
  return out;
}

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const GlobPattern& p) { return p.matches(label); });
}

// The comparator finds the first pair that is not strictly increasing. Finding none means the list
// is sorted with no duplicates, which the binary search in find relies on; an empty or one-entry
// list passes.
bool sorted_unique(std::span<const CommandRecord> commands) {
  return std::adjacent_find(commands.begin(), commands.end(), [](const auto& a, const auto& b) {
           return a.key >= b.key;
         }) == commands.end();
}

}  // namespace

bool TablePermissionAuthority::CompiledGrant::applies(std::string_view window_label,
                                                      std::string_view webview_label,
                                                      bool local_origin) const {
  // A grant applies only to the same kind of origin. After that, one matching web-view pattern or
  // one matching window pattern suffices, so a grant with both lists empty never applies. For
  // example, windows ["main*"] matches the label "main-2".
  if (grant.local != local_origin) return false;
  return any_matches(webviews, webview_label) || any_matches(windows, window_label);
}

Result<std::vector<TablePermissionAuthority::CompiledGrants>> TablePermissionAuthority::compile(
    std::span<const CommandRecord> commands) {
  if (!sorted_unique(commands)) return make_error("Permission table keys are not sorted and unique");
  std::vector<CompiledGrants> out;
  out.reserve(commands.size());
  for (const auto& command : commands) {
    CompiledGrants grants;
    for (const auto& record : command.grants) {
      auto windows = compile_patterns(record.windows);
      if (!windows) return make_error(windows.error());
      auto webviews = compile_patterns(record.webviews);
      if (!webviews) return make_error(webviews.error());
      // The returned Grant keeps the pattern texts for callers, and the compiled globs are stored
      // next to it for matching.
      Grant grant{record.local, {record.windows.begin(), record.windows.end()},
                  {record.webviews.begin(), record.webviews.end()}};
      grants.push_back({std::move(grant), std::move(*windows), std::move(*webviews)});
    }
    out.push_back(std::move(grants));
  }
  return out;
}

Result<TablePermissionAuthority> TablePermissionAuthority::create(const PermissionTable& table) {
  TablePermissionAuthority authority;
  // table_ keeps only the spans, so the data they view must outlive the authority.
  authority.table_ = table;
  auto allowed = compile(table.allowed);
  if (!allowed) return make_error(allowed.error());
  auto denied = compile(table.denied);
  if (!denied) return make_error(denied.error());
  // Assigned only after both lists compile, so a failure returns no partly built authority.
  authority.allowed_ = std::move(*allowed);
  authority.denied_ = std::move(*denied);
  return authority;
}

// The index is written only on a hit.
const CommandRecord* TablePermissionAuthority::find(std::span<const CommandRecord> commands,
                                                     std::string_view key, std::size_t* index) {
  const auto it = std::lower_bound(commands.begin(), commands.end(), key,
                                   [](const CommandRecord& r, std::string_view k) { return r.key < k; });
  if (it == commands.end() || it->key != key) return nullptr;
  *index = static_cast<std::size_t>(it - commands.begin());
  return &*it;
}

std::optional<std::vector<Grant>> TablePermissionAuthority::resolve_access(std::string_view command_key,
                                                                           std::string_view window_label,
                                                                           std::string_view webview_label,
                                                                           bool local_origin) const {
  std::size_t index = 0;
  // A command missing from the allowed list yields nothing, even if it is in the denied list.
  if (!find(table_.allowed, command_key, &index)) return std::nullopt;

  std::size_t denied_index = 0;
  // Deny outranks allow: one applying deny grant gives a known command an empty grant list.
  if (find(table_.denied, command_key, &denied_index)) {
    for (const auto& deny : denied_[denied_index])
      if (deny.applies(window_label, webview_label, local_origin)) return std::vector<Grant>{};
  }

  std::vector<Grant> grants;
  // allowed_[index] is the compiled form of table_.allowed[index], because compile keeps the
  // table's order.
  for (const auto& compiled : allowed_[index])
    if (compiled.applies(window_label, webview_label, local_origin)) grants.push_back(compiled.grant);
  return grants;
}

// Entries from every record that names the plugin are appended in table order; only the allow
// entries are returned.
std::vector<ScopeEntry> TablePermissionAuthority::global_scope_allow(std::string_view plugin) const {
  std::vector<ScopeEntry> out;
  for (const auto& scope : table_.global_scopes) {
    if (scope.plugin != plugin) continue;
    for (const auto& value : scope.allow) out.push_back({std::string(value.key), std::string(value.value)});
  }
  return out;
}

}  // namespace tavik::context

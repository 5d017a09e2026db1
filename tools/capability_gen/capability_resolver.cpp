/*
 * Reads capability files and resolves their permission references against the manifests into a
 * table keyed by "plugin:<name>|<command>". Each reference expands through permission sets, with a
 * depth limit, to distinct permissions. Each command those permissions allow or deny receives the
 * capability's grant: its local flag and its window and web view patterns. Scope values of scoped
 * permissions are merged into one global scope per plugin. Failures are ToolError messages that
 * name the file or the capability.
 */
#include "capability_resolver.h"

#include <algorithm>
#include <set>
#include <utility>

#include "common/json_fields.h"
#include "common/tool_io.h"
#include "context/glob_pattern.h"

namespace tavik::tools {
namespace {

// These point into the Manifests map, so a result is only usable while that map is alive and
// unchanged.
struct Resolved {
  const Manifest* manifest;
  const Permission* permission;
};

// The depth limit also ends a cycle of sets that name each other, which would otherwise recurse
// forever.
constexpr int kMaxSetDepth = 16;

void check_patterns(const std::vector<std::string>& patterns, const std::string& where) {
  for (const auto& pattern : patterns)
    if (auto glob = context::GlobPattern::parse(pattern); !glob) throw ToolError(where + ": " + glob.error());
}

// out_ and seen_ are reset on each expand, so repeats are dropped within one reference but not
// across a capability's separate entries.
class Expander {
 public:
  Expander(const Manifests& manifests, std::string where) : manifests_(manifests), where_(std::move(where)) {}

  // Every permission that `reference` names, directly or through sets, without repeats.
  std::vector<Resolved> expand(const std::string& reference) {
    out_.clear();
    seen_.clear();
    visit(nullptr, reference, 0);
    return out_;
  }

 private:
  // context is the manifest of the enclosing set, where a bare id is looked up; at the top level
  // it is null, so the reference must be qualified. The last colon splits the reference, so a
  // manifest name may contain colons but an id may not.
  void visit(const Manifest* context, const std::string& reference, int depth) {
    if (depth > kMaxSetDepth) throw ToolError(where_ + ": permission sets nest too deeply at \"" + reference + "\"");
    const Manifest* manifest = context;
    std::string id = reference;
    if (const auto colon = reference.rfind(':'); colon != std::string::npos) {
      const auto it = manifests_.find(reference.substr(0, colon));
      if (it == manifests_.end()) throw ToolError(where_ + ": unknown manifest in \"" + reference + "\"");
      manifest = &it->second;
      id = reference.substr(colon + 1);
    }
    if (!manifest) throw ToolError(where_ + ": \"" + reference + "\" must name its manifest (\"<manifest>:<permission>\")");

    // Permissions are looked up before sets, so a name defined as both resolves as the permission.
    if (const auto p = manifest->permissions.find(id); p != manifest->permissions.end()) {
      if (seen_.insert({manifest->name, id}).second) out_.push_back({manifest, &p->second});
      return;
    }
    const auto set = manifest->sets.find(id);
    if (set == manifest->sets.end())
      throw ToolError(where_ + ": unknown permission \"" + id + "\" in manifest \"" + manifest->name + "\"");
    for (const auto& member : set->second) visit(manifest, member, depth + 1);
  }

  const Manifests& manifests_;
  std::string where_;
  std::vector<Resolved> out_;
  std::set<std::pair<std::string, std::string>> seen_;
};

// Keeps the first-seen order and drops values that are already present.
void add_values(std::vector<ScopeValue>& to, const std::vector<ScopeValue>& values) {
  for (const auto& v : values)
    if (std::find(to.begin(), to.end(), v) == to.end()) to.push_back(v);
}

}  // namespace

Capability parse_capability(const Json& json, const std::string& where) {
  JsonFields f(json, where);
  Capability c;
  c.identifier = f.string("identifier");
  // The description is read only so that the field is taken; its value is dropped.
  if (f.has("description")) f.string("description");
  c.windows = f.has("windows") ? f.strings("windows") : std::vector<std::string>{};
  c.webviews = f.has("webviews") ? f.strings("webviews") : std::vector<std::string>{};
  if (c.windows.empty() && c.webviews.empty()) throw ToolError(where + ": names no window and no web view");
  check_patterns(c.windows, f.path("windows"));
  check_patterns(c.webviews, f.path("webviews"));
  if (f.has("local")) c.local = f.boolean("local");
  // Capabilities must be local; the check runs after the optional "local" field is read.
  if (!c.local) throw ToolError(where + ": remote capabilities are not supported");
  c.permissions = f.strings("permissions");
  f.finish();
  return c;
}

// Only regular .json files are read, sorted by path so that the output order is stable.
// Identifiers must be unique across files, and at least one file must exist.
std::vector<Capability> read_capabilities(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) throw ToolError("cannot list " + directory.string() + ": " + ec.message());
  std::sort(files.begin(), files.end());
  std::vector<Capability> out;
  std::set<std::string> identifiers;
  for (const auto& file : files) {
    out.push_back(parse_capability(read_json(file), file.filename().string()));
    if (!identifiers.insert(out.back().identifier).second)
      throw ToolError(file.filename().string() + ": capability \"" + out.back().identifier + "\" is defined twice");
  }
  if (out.empty()) throw ToolError(directory.string() + ": no capability files");
  return out;
}

ResolvedTable resolve_capabilities(const Manifests& manifests, const std::vector<Capability>& capabilities) {
  ResolvedTable table;
  for (const auto& capability : capabilities) {
    const ResolvedGrant grant{capability.local, capability.windows, capability.webviews};
    Expander expander(manifests, "capability \"" + capability.identifier + "\"");
    for (const auto& entry : capability.permissions) {
      for (const auto& [manifest, permission] : expander.expand(entry)) {
        // The plugin name is used when the manifest sets one, otherwise the manifest's name.
        const std::string prefix = "plugin:" + manifest->plugin.value_or(manifest->name) + "|";
        for (const auto& command : permission->allow) table.allowed[prefix + command].push_back(grant);
        for (const auto& command : permission->deny) table.denied[prefix + command].push_back(grant);
        const bool scoped = !permission->scope_allow.empty() || !permission->scope_deny.empty();
        // A permission may carry either commands or scopes, not both; the throw aborts the whole
        // resolution, including commands already added.
        if (scoped && (!permission->allow.empty() || !permission->deny.empty()))
          throw ToolError("permission \"" + permission->identifier + "\": command scopes are not supported");
        if (scoped) {
          // Scopes are merged per plugin for all capabilities together, and no grant is recorded
          // with them.
          auto& scope = table.global_scopes[manifest->plugin.value_or(manifest->name)];
          add_values(scope.allow, permission->scope_allow);
          add_values(scope.deny, permission->scope_deny);
        }
      }
    }
  }
  return table;
}

}  // namespace tavik::tools

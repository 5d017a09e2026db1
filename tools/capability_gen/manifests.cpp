/*
 * Parses the manifests JSON object into Manifest records keyed by manifest name, reading each body
 * through JsonFields so that unknown fields stop the build. For every listed command it first
 * creates an allow- and a deny- permission. It then adds the extra permissions from the optional
 * "permissions" array, which may name only commands already listed. Last, it stores the required
 * "default" list as the set of that name. A duplicate command or permission identifier within one
 * manifest throws a ToolError that names the manifest.
 */
#include "manifests.h"

#include <algorithm>
#include <set>

#include "common/json_fields.h"
#include "common/tool_io.h"

namespace tavik::tools {
namespace {

std::vector<ScopeValue> read_scope_values(const Json& list, const std::string& where) {
  if (!list.is_array()) throw ToolError(where + ": expected an array");
  std::vector<ScopeValue> out;
  for (const auto& item : list) {
    if (!item.is_object() || item.size() != 1 || !item.begin().value().is_string())
      throw ToolError(where + ": each entry is one key with a text value, like {\"url\": \"https://*\"}");
    out.push_back({item.begin().key(), item.begin().value().get<std::string>()});
  }
  return out;
}

Permission read_extra_permission(const Json& json, const std::string& where) {
  JsonFields f(json, where);
  Permission p;
  p.identifier = f.string("identifier");
  // The description is read only so that finish() counts it as a known field; its text is
  // discarded.
  if (f.has("description")) f.string("description");
  if (f.has("allow")) p.allow = f.strings("allow");
  if (f.has("deny")) p.deny = f.strings("deny");
  if (f.has("scope")) {
    JsonFields scope = f.object("scope");
    if (scope.has("allow")) p.scope_allow = read_scope_values(scope.raw("allow"), scope.path("allow"));
    if (scope.has("deny")) p.scope_deny = read_scope_values(scope.raw("deny"), scope.path("deny"));
    scope.finish();
  }
  f.finish();
  return p;
}

void add_permission(Manifest& m, Permission p, const std::string& where) {
  // The identifier is copied before the move so the error can still name it; on a duplicate,
  // emplace leaves the map unchanged and reports false.
  const std::string id = p.identifier;
  if (!m.permissions.emplace(id, std::move(p)).second)
    throw ToolError(where + ": permission \"" + id + "\" is defined twice");
}

}  // namespace

// Only underscores change: ("deny", "set_focus") gives "deny-set-focus", and all other characters,
// uppercase included, pass through as they are.
std::string permission_name(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name += '-';
  for (char c : command) name += c == '_' ? '-' : c;
  return name;
}

Manifests parse_manifests(const Json& json, const std::string& where) {
  if (!json.is_object()) throw ToolError(where + ": expected an object of manifests");
  Manifests manifests;
  for (const auto& [name, body] : json.items()) {
    const std::string at = where + ": " + name;
    JsonFields f(body, at);
    Manifest m;
    m.name = name;
    m.plugin = f.opt_string("plugin");
    m.commands = f.strings("commands");
    // "commands" is required, because strings() throws when it is absent, but it may be empty; a
    // non-empty list needs a plugin name.
    if (!m.commands.empty() && !m.plugin) throw ToolError(at + ": a manifest with commands names its plugin");
    std::set<std::string> seen;
    for (const auto& command : m.commands) {
      if (!seen.insert(command).second) throw ToolError(at + ": command \"" + command + "\" is listed twice");
      // Generated permissions go in before the extras, so an extra permission named "allow-close"
      // in a manifest that lists "close" is rejected as defined twice.
      add_permission(m, Permission{permission_name("allow", command), {command}, {}, {}, {}}, at);
      add_permission(m, Permission{permission_name("deny", command), {}, {command}, {}, {}}, at);
    }
    if (f.has("permissions")) {
      const Json& extra = f.raw("permissions");
      if (!extra.is_array()) throw ToolError(f.path("permissions") + ": expected an array");
      for (const auto& item : extra) {
        Permission p = read_extra_permission(item, f.path("permissions"));
        // Commands named by allow and deny are checked against the listed commands; scope values
        // are not checked.
        for (const auto* list : {&p.allow, &p.deny})
          for (const auto& command : *list)
            if (!seen.count(command))
              throw ToolError(at + ": permission \"" + p.identifier + "\" names unknown command \"" + command + "\"");
        add_permission(m, std::move(p), at);
      }
    }
    // "default" is required, and its references are stored as written, without resolving them.
    m.sets["default"] = f.strings("default");
    f.finish();
    manifests.emplace(name, std::move(m));
  }
  return manifests;
}

Manifests read_manifests(const std::filesystem::path& path) {
  return parse_manifests(read_json(path), path.filename().string());
}

}  // namespace tavik::tools

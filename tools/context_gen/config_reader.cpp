/*
 * Reads application.json and package-info.json into context::Config and context::PackageInfo
 * through JsonFields. Each object, whether top-level, app, security, asset_protocol, build, bundle
 * or a window, ends with finish(), so unknown keys throw. Beyond types, the reader enforces value
 * rules: non-empty and unique window labels, positive sizes, fixed sets of theme and title bar
 * styles, a version that parses as semver, a dev URL that parses, the "brownfield" pattern and an
 * empty plugins object. default_icon_path picks the first .png in the bundle icon list and
 * resolves it against the configuration directory.
 */
#include "config_reader.h"

#include "common/json_fields.h"
#include "common/tool_io.h"
#include "context/semver.h"
#include "context/url.h"

namespace tavik::tools {
namespace {

using context::WindowConfiguration;

WindowConfiguration read_window(const Json& json, const std::string& where) {
  JsonFields f(json, where);
  WindowConfiguration w;
  w.label = f.string("label");
  // The label is required, and an empty string is rejected as well.
  if (w.label.empty()) throw ToolError(f.path("label") + ": must not be empty");
  // Absent fields keep the shell's defaults (the struct's initial values).
  auto flag = [&](const char* key, bool& out) { if (f.has(key)) out = f.boolean(key); };
  auto real = [&](const char* key, double& out) {
    if (!f.has(key)) return;
    out = f.number(key);
    // !(out > 0) rejects zero and negative sizes, so a width of 0 or -1 throws.
    if (!(out > 0)) throw ToolError(f.path(key) + ": must be a positive size");
  };
  flag("create", w.create);
  // Unlike the other fields, an absent url does not keep the struct's value; it becomes
  // "index.html".
  w.url = f.has("url") ? f.string("url") : "index.html";
  flag("dragDropEnabled", w.dragDropEnabled);
  flag("center", w.center);
  real("width", w.width);
  real("height", w.height);
  flag("resizable", w.resizable);
  flag("maximizable", w.maximizable);
  flag("minimizable", w.minimizable);
  flag("closable", w.closable);
  if (f.has("title")) w.title = f.string("title");
  flag("fullscreen", w.fullscreen);
  flag("focus", w.focus);
  flag("focusable", w.focusable);
  flag("transparent", w.transparent);
  flag("maximized", w.maximized);
  flag("visible", w.visible);
  flag("decorations", w.decorations);
  flag("alwaysOnBottom", w.alwaysOnBottom);
  flag("alwaysOnTop", w.alwaysOnTop);
  flag("visibleOnAllWorkspaces", w.visibleOnAllWorkspaces);
  flag("contentProtected", w.contentProtected);
  flag("skipTaskbar", w.skipTaskbar);
  w.theme = f.opt_string("theme");
  // The comparison is case-sensitive, so "light" is rejected.
  if (w.theme && *w.theme != "Light" && *w.theme != "Dark")
    throw ToolError(f.path("theme") + ": expected \"Light\", \"Dark\" or null");
  if (f.has("titleBarStyle")) w.titleBarStyle = f.string("titleBarStyle");
  // This check runs whether or not the key was given, so it also applies to the struct's initial
  // titleBarStyle.
  if (w.titleBarStyle != "Visible" && w.titleBarStyle != "Transparent" && w.titleBarStyle != "Overlay")
    throw ToolError(f.path("titleBarStyle") + ": expected \"Visible\", \"Transparent\" or \"Overlay\"");
  flag("shadow", w.shadow);
  flag("incognito", w.incognito);
  flag("zoomHotkeysEnabled", w.zoomHotkeysEnabled);
  flag("useHttpsScheme", w.useHttpsScheme);
  // devtools stays nullopt when it is absent or null, whereas the flags keep their initial values.
  w.devtools = f.opt_boolean("devtools");
  f.finish();
  return w;
}

// The reader arrives by value from app.object(), so this finish() checks exactly the keys of the
// security object.
context::SecurityConfig read_security(JsonFields f) {
  context::SecurityConfig s;
  s.csp = f.opt_string("csp");
  s.dev_csp = f.opt_string("dev_csp");
  // These two booleans are required; a missing key throws.
  s.freeze_prototype = f.boolean("freeze_prototype");
  s.dangerous_disable_asset_csp_modification = f.boolean("dangerous_disable_asset_csp_modification");
  JsonFields asset = f.object("asset_protocol");
  s.asset_protocol_enable = asset.boolean("enable");
  s.asset_protocol_scope = asset.strings("scope");
  asset.finish();
  s.pattern = f.string("pattern");
  if (s.pattern != "brownfield") throw ToolError(f.path("pattern") + ": only \"brownfield\" is supported");
  s.capabilities = f.strings("capabilities");
  // "headers" may only be absent or null.
  f.expect_null("headers");
  f.finish();
  return s;
}

}  // namespace

context::Config read_config(const std::filesystem::path& path) {
  const Json json = read_json(path);
  JsonFields f(json, path.filename().string());
  context::Config c;
  c.schema = f.opt_string("schema");
  c.product_name = f.string("product_name");
  c.main_binary_name = f.opt_string("main_binary_name");
  c.version = f.string("version");
  // The version is kept as text, and parsing here only validates it.
  if (auto parsed = context::parse_semver(c.version); !parsed) throw ToolError(f.path("version") + ": " + parsed.error());
  c.identifier = f.string("identifier");
  // "a.b.c" passes; an empty identifier or one that contains '/', '\' or a space throws.
  if (c.identifier.empty() || c.identifier.find_first_of("/\\ ") != std::string::npos)
    throw ToolError(f.path("identifier") + ": must be a reverse-domain name without separators or spaces");

  JsonFields app = f.object("app");
  const Json& windows = app.raw("windows");
  if (!windows.is_array()) throw ToolError(app.path("windows") + ": expected an array");
  for (std::size_t i = 0; i < windows.size(); ++i)
    c.app.windows.push_back(read_window(windows[i], app.path("windows") + "[" + std::to_string(i) + "]"));
  // Each label is compared with every earlier one, and the error names the label that repeats.
  for (std::size_t i = 0; i < c.app.windows.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (c.app.windows[i].label == c.app.windows[j].label)
        throw ToolError(app.path("windows") + ": label \"" + c.app.windows[i].label + "\" is used twice");
  c.app.security = read_security(app.object("security"));
  // tray_icon may only be absent or null.
  app.expect_null("tray_icon");
  c.app.macos_private_api = app.boolean("macos_private_api");
  c.app.with_global_api = app.boolean("with_global_api");
  c.app.enable_gtk_app_id = app.boolean("enable_gtk_app_id");
  app.finish();

  JsonFields build = f.object("build");
  c.build.dev_url = build.string("dev_url");
  // dev_url is kept as text once parse_url accepts it.
  if (auto url = context::parse_url(c.build.dev_url); !url) throw ToolError(build.path("dev_url") + ": " + url.error());
  c.build.frontend_dist = build.string("frontend_dist");
  build.finish();

  JsonFields bundle = f.object("bundle");
  c.bundle.active = bundle.boolean("active");
  c.bundle.targets = bundle.string("targets");
  c.bundle.icon = bundle.strings("icon");
  bundle.finish();

  const Json& plugins = f.raw("plugins");
  // "plugins" is required and must be exactly {}: any key, or any value that is not an object,
  // throws.
  if (!plugins.is_object() || !plugins.empty())
    throw ToolError(f.path("plugins") + ": no plugin takes configuration here; leave it {}");
  f.finish();
  return c;
}

context::PackageInfo read_package_info(const std::filesystem::path& path) {
  const Json json = read_json(path);
  JsonFields f(json, path.filename().string());
  context::PackageInfo p;
  p.name = f.string("name");
  // Unlike Config, which keeps the version text, PackageInfo holds the parsed version.
  auto version = context::parse_semver(f.string("version"));
  if (!version) throw ToolError(f.path("version") + ": " + version.error());
  p.version = *version;
  p.authors = f.string("authors");
  p.description = f.string("description");
  // The description must fit on one line.
  if (p.description.find('\n') != std::string::npos) throw ToolError(f.path("description") + ": must be one line");
  // The JSON key "package_name" fills crate_name.
  p.crate_name = f.string("package_name");
  f.finish();
  return p;
}

std::filesystem::path default_icon_path(const context::Config& config, const std::filesystem::path& config_dir) {
  for (const auto& icon : config.bundle.icon) {
    std::filesystem::path p(icon);
    // The first .png in list order wins; the comparison is case-sensitive, so ".PNG" does not
    // match, and an absolute icon path replaces config_dir.
    if (p.extension() == ".png") return config_dir / p;
  }
  throw ToolError("bundle.icon lists no PNG for the default window icon");
}

}  // namespace tavik::tools

#pragma once
// The built-in description of the application: configuration, package information,
// permission table, embedded page assets and the default window icon. Every value is a
// constant generated at build time from config/ and the page's build output.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::context {

struct WindowConfiguration {
  std::string label;
  bool create = true;
  std::string url;
  bool dragDropEnabled = true;
  bool center = false;
  double width = 800;
  double height = 600;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title;
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> theme;
  std::string titleBarStyle = "Visible";
  bool shadow = true;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
};

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;
  std::string build;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string crate_name;  // the program's source package name
};

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  bool asset_protocol_enable = false;
  std::vector<std::string> asset_protocol_scope;
  std::string pattern = "brownfield";
  std::vector<std::string> capabilities;
};

struct AppConfig {
  std::vector<WindowConfiguration> windows;
  SecurityConfig security;
  bool macos_private_api = false;
  bool with_global_api = false;
  bool enable_gtk_app_id = false;
};

struct BuildConfig {
  std::string dev_url;
  std::string frontend_dist;
};

struct BundleConfig {
  bool active = false;
  std::string targets;
  std::vector<std::string> icon;
};

struct Config {
  std::optional<std::string> schema;
  std::string product_name;
  std::optional<std::string> main_binary_name;
  std::string version;
  std::string identifier;
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
};

// The page's files, kept Brotli-compressed inside the executable.
class AssetStore {
 public:
  virtual ~AssetStore() = default;
  // Decompressed bytes of the record with exactly this key ("/index.html"), or nothing.
  virtual std::optional<std::vector<std::uint8_t>> get(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
  // Script hashes ('sha256-...') for a document: the global list, then the document's own.
  virtual std::vector<std::string> csp_hashes(std::string_view document_key) const = 0;
};

// One grant of the resolved permission table.
struct Grant {
  bool local = true;                          // execution context: the app's own pages
  std::vector<std::string> windows;           // glob patterns over window labels
  std::vector<std::string> webviews;          // glob patterns over web-view labels
};

struct ScopeEntry {
  std::string key;    // "url"
  std::string value;  // "https://*"
};

// The permission authority: decides which plugin commands a page may call.
class PermissionAuthority {
 public:
  virtual ~PermissionAuthority() = default;
  // Grants that apply to this request; nothing when the key is not in the table at all.
  virtual std::optional<std::vector<Grant>> resolve_access(std::string_view command_key,
                                                           std::string_view window_label,
                                                           std::string_view webview_label,
                                                           bool local_origin) const = 0;
  virtual std::vector<ScopeEntry> global_scope_allow(std::string_view plugin) const = 0;
  virtual std::size_t allowed_command_count() const = 0;
};

struct Icon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;  // read-only data of the executable
};

struct ApplicationContext {
  Config config;
  PackageInfo package_info;
  const AssetStore* assets = nullptr;                 // static lifetime
  const PermissionAuthority* permissions = nullptr;   // static lifetime
  Icon default_window_icon;

  // The first window entry whose label equals `label`.
  const WindowConfiguration* window(std::string_view label) const {
    for (const auto& w : config.app.windows)
      if (w.label == label) return &w;
    return nullptr;
  }
};

// Builds the context from constants; reads nothing at run time.
ApplicationContext build_application_context();

}  // namespace tavik::context

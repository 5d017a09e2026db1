/*
 * Tests the build tools that read the application configuration and resolve capabilities into a
 * permission table. The configuration tests start from the shipped JSON and change one field. Each
 * writes the result to a temporary file and expects read_config to throw a ToolError that names
 * the field. The capability tests use a small hand-written manifest set to check how permission
 * sets expand, how grants are counted and which references stop the build.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "capability_resolver.h"
#include "common/tool_io.h"
#include "config_reader.h"
#include "manifests.h"

namespace tavik::tools {
namespace {

namespace fs = std::filesystem;

Json shipped_config() { return read_json(fs::path(TAVIK_TEST_CONFIG_DIR) / "application.json"); }

// Writes into the gtest temporary directory; the stream is a temporary, so it is flushed and
// closed before the path is returned.
fs::path write_temp(const std::string& name, const Json& json) {
  const fs::path path = fs::path(::testing::TempDir()) / name;
  std::ofstream(path) << json.dump();
  return path;
}

// Returns the error text, or an empty string when the changed configuration is accepted. An empty
// string contains no message_part, so an accepted change fails the check.
std::string config_error(const std::function<void(Json&)>& change) {
  Json config = shipped_config();
  change(config);
  try {
    // Every case writes the same file name over the previous case's file, so the cases must run
    // one after another.
    read_config(write_temp("application.json", config));
  } catch (const ToolError& e) {
    return e.what();
  }
  return "";
}

TEST(ConfigReaderTest, ShippedConfigurationReads) {
  const auto config = read_config(fs::path(TAVIK_TEST_CONFIG_DIR) / "application.json");
  EXPECT_EQ(config.app.windows.size(), 2u);
  // The default icon path resolves against the config directory and ends in 32x32.png.
  EXPECT_EQ(default_icon_path(config, TAVIK_TEST_CONFIG_DIR).filename(), "32x32.png");
}

TEST(ConfigReaderTest, BadConfigurationNamesTheField) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message_part;
  };
  // Each change breaks one rule. message_part is only a substring, so some cases pin the full
  // field path and others only a keyword.
  const Case cases[] = {
      {"misspelt window field", [](Json& c) { c["app"]["windows"][0]["resizeable"] = true; },
       "app.windows[0].resizeable: unknown field"},
      {"wrong type", [](Json& c) { c["app"]["windows"][1]["width"] = "950"; }, "app.windows[1].width: expected a number"},
      {"negative size", [](Json& c) { c["app"]["windows"][1]["height"] = -1; }, "must be a positive size"},
      {"label twice", [](Json& c) { c["app"]["windows"][1]["label"] = "main"; }, "label \"main\" is used twice"},
      {"empty label", [](Json& c) { c["app"]["windows"][0]["label"] = ""; }, "label: must not be empty"},
      {"bad dev URL", [](Json& c) { c["build"]["dev_url"] = "http://"; }, "build.dev_url: Invalid URL"},
      {"bad version", [](Json& c) { c["version"] = "0.1"; }, "version: Invalid version"},
      {"plugin configuration", [](Json& c) { c["plugins"]["store"] = Json::object(); }, "plugins:"},
      {"tray icon", [](Json& c) { c["app"]["tray_icon"] = "icons/32x32.png"; }, "tray_icon: not supported"},
      {"csp headers", [](Json& c) { c["app"]["security"]["headers"] = Json::object(); }, "headers: not supported"},
      {"missing identifier", [](Json& c) { c.erase("identifier"); }, "identifier: missing"},
      {"bad theme", [](Json& c) { c["app"]["windows"][0]["theme"] = "Blue"; }, "theme"},
  };
  for (const auto& c : cases) {
    const std::string error = config_error(c.change);
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.what << ": \"" << error << "\"";
  }
}

// core has no plugin, and its default set pulls in core:window:default; opener defines its own
// allow-web permission, which carries a URL scope.
Manifests small_manifests() {
  return parse_manifests(Json::parse(R"({
    "core": {"plugin": null, "commands": [], "default": ["core:window:default"]},
    "core:window": {"plugin": "window", "commands": ["close", "set_size", "title"], "default": ["allow-title"]},
    "opener": {"plugin": "opener", "commands": ["open_url"],
               "permissions": [{"identifier": "allow-web", "scope": {"allow": [{"url": "https://*"}]}}],
               "default": ["allow-open-url", "allow-web"]}
  })"),
                         "manifests");
}

// A capability named default for the window pattern "*", holding the given permission references.
Capability capability(std::vector<std::string> permissions) {
  return Capability{"default", {"*"}, {}, true, std::move(permissions)};
}

TEST(CapabilityResolverTest, ExpandsSetsAndCountsGrantsPerEntry) {
  const auto table = resolve_capabilities(
      small_manifests(), {capability({"core:default", "core:window:default", "core:window:deny-set-size",
                                      "core:window:allow-close", "opener:default"})});
  // Title gets two grants: one through core:default, which includes core:window:default, and one
  // from core:window:default listed directly. Each entry that reaches a command adds one grant.
  EXPECT_EQ(table.allowed.at("plugin:window|title").size(), 2u);
  EXPECT_EQ(table.allowed.at("plugin:window|close").size(), 1u);
  EXPECT_EQ(table.allowed.at("plugin:opener|open_url").size(), 1u);
  // The deny entry keeps set_size out of the allowed map and records it under denied.
  EXPECT_FALSE(table.allowed.count("plugin:window|set_size"));
  EXPECT_EQ(table.denied.at("plugin:window|set_size").size(), 1u);
  ASSERT_EQ(table.global_scopes.at("opener").allow.size(), 1u);
  // The scope of allow-web lands in the opener plugin's global scopes.
  EXPECT_EQ(table.global_scopes.at("opener").allow[0].value, "https://*");
}

TEST(CapabilityResolverTest, BadReferencesStopTheBuild) {
  // Each reference is rejected in turn: an unknown command, an unknown manifest, a name without a
  // manifest prefix, and an underscore where permission names use hyphens.
  for (const char* reference : {"core:window:allow-fly", "nosuch:default", "default", "core:window:allow_close"}) {
    EXPECT_THROW(resolve_capabilities(small_manifests(), {capability({reference})}), ToolError) << reference;
  }
  // A set that contains itself.
  const auto looping = parse_manifests(
      Json::parse(R"({"a": {"plugin": "a", "commands": ["x"], "default": ["a:default"]}})"), "manifests");
  EXPECT_THROW(resolve_capabilities(looping, {capability({"a:default"})}), ToolError);
  // Commands listed twice, and a window pattern that is not a glob.
  EXPECT_THROW(parse_manifests(Json::parse(R"({"a": {"plugin": "a", "commands": ["x", "x"], "default": []}})"), "m"),
               ToolError);
  // "[main" is not a valid glob, because its bracket is never closed.
  EXPECT_THROW(parse_capability(Json::parse(R"({"identifier": "d", "windows": ["[main"], "permissions": []})"), "c"),
               ToolError);
}

}  // namespace
}  // namespace tavik::tools

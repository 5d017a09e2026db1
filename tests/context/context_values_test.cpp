/*
 * Checks the values the build baked into the application context against the shipped
 * configuration: config fields, package metadata, the default window icon and the shared stores.
 * It also runs the semantic-version and URL parsers over tables of accepted and rejected inputs,
 * and each rejection must report the offending text. context() builds the context once, and every
 * test here reads that same instance.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/png_file.h"
#include "context/application_context.h"
#include "context/semver.h"
#include "context/url.h"

namespace tavik::context {
namespace {

// The function-local static is built on first call and reused, so all tests in this file share one
// context.
const ApplicationContext& context() {
  static const ApplicationContext built = build_application_context();
  return built;
}

TEST(ContextValuesTest, Configuration) {
  const Config& c = context().config;
  EXPECT_FALSE(c.schema.has_value());
  EXPECT_EQ(c.product_name, "tavik-desktop");
  EXPECT_FALSE(c.main_binary_name.has_value());
  EXPECT_EQ(c.version, "0.1.0");
  EXPECT_EQ(c.identifier, "com.tavik.desktop");

  EXPECT_TRUE(c.app.macos_private_api);
  EXPECT_FALSE(c.app.with_global_api);
  EXPECT_FALSE(c.app.enable_gtk_app_id);

  const SecurityConfig& s = c.app.security;
  EXPECT_FALSE(s.csp.has_value());
  EXPECT_FALSE(s.dev_csp.has_value());
  EXPECT_FALSE(s.freeze_prototype);
  EXPECT_FALSE(s.dangerous_disable_asset_csp_modification);
  EXPECT_FALSE(s.asset_protocol_enable);
  EXPECT_TRUE(s.asset_protocol_scope.empty());
  EXPECT_EQ(s.pattern, "brownfield");
  EXPECT_TRUE(s.capabilities.empty());

  EXPECT_EQ(c.build.frontend_dist, "../dist");
  // The development URL is parsed rather than compared as text, so only its scheme and host are
  // pinned.
  const auto dev = parse_url(c.build.dev_url);
  ASSERT_TRUE(dev) << dev.error();
  EXPECT_EQ(dev->scheme, "http");
  EXPECT_TRUE(dev->host == "localhost" || dev->host == "127.0.0.1") << dev->host;

  EXPECT_TRUE(c.bundle.active);
  EXPECT_EQ(c.bundle.targets, "all");
  EXPECT_EQ(c.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                      "icons/icon.icns", "icons/icon.ico"}));
}

TEST(ContextValuesTest, PackageInfo) {
  const PackageInfo& p = context().package_info;
  EXPECT_EQ(p.name, "tavik-desktop");
  EXPECT_EQ(p.version.major, 0u);
  EXPECT_EQ(p.version.minor, 1u);
  EXPECT_EQ(p.version.patch, 0u);
  EXPECT_TRUE(p.version.pre.empty());
  EXPECT_TRUE(p.version.build.empty());
  EXPECT_EQ(p.authors, "you");
  EXPECT_FALSE(p.description.empty());
  // The description must fit on one line.
  EXPECT_EQ(p.description.find('\n'), std::string::npos);
  EXPECT_EQ(p.crate_name, "tavik-desktop");
}

TEST(ContextValuesTest, DefaultWindowIconIsTheDecoded32x32Png) {
  const Icon& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // 32 by 32 pixels at 4 bytes each give 4096 bytes.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto decoded = tools::decode_png_rgba(TAVIK_TEST_CONFIG_DIR "/icons/32x32.png");
  // Compares with a fresh decode of the configuration's 32x32 PNG, so the embedded pixels must
  // match it byte for byte.
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), decoded.pixels.begin(), decoded.pixels.end()));
}

TEST(ContextValuesTest, StoresAndAuthorityAreShared) {
  EXPECT_NE(context().assets, nullptr);
  EXPECT_NE(context().permissions, nullptr);
  // A second build must hand out the very same store and authority pointers, not new objects.
  const ApplicationContext again = build_application_context();
  EXPECT_EQ(again.assets, context().assets);
  EXPECT_EQ(again.permissions, context().permissions);
}

TEST(SemVerTest, ParsesAndRejects) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t major, minor, patch;
    const char* pre;
    const char* build;
  };
  // The rejected inputs cover too few or too many parts, a leading zero in a number or in a
  // numeric pre-release part, an empty pre-release, an empty build identifier, a prefix, empty
  // input, and a major too large for 64 bits.
  const Case cases[] = {
      {"0.1.0", true, 0, 1, 0, "", ""},
      {"10.20.30", true, 10, 20, 30, "", ""},
      {"1.0.0-rc.1+build.5", true, 1, 0, 0, "rc.1", "build.5"},
      {"1.0.0-alpha-1", true, 1, 0, 0, "alpha-1", ""},
      {"1.0.0+001", true, 1, 0, 0, "", "001"},
      {"1.0", false, 0, 0, 0, "", ""},
      {"1.0.0.0", false, 0, 0, 0, "", ""},
      {"01.0.0", false, 0, 0, 0, "", ""},
      {"1.0.0-01", false, 0, 0, 0, "", ""},
      {"1.0.0-", false, 0, 0, 0, "", ""},
      {"1.0.0+a..b", false, 0, 0, 0, "", ""},
      {"v1.0.0", false, 0, 0, 0, "", ""},
      {"", false, 0, 0, 0, "", ""},
      {"99999999999999999999.0.0", false, 0, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    const auto v = parse_semver(c.text);
    ASSERT_EQ(v.ok(), c.ok) << c.text;
    if (!c.ok) {
      // Each rejection message must quote the input text.
      EXPECT_NE(v.error().find(c.text), std::string::npos) << v.error();
      continue;
    }
    EXPECT_EQ(v->major, c.major) << c.text;
    EXPECT_EQ(v->minor, c.minor) << c.text;
    EXPECT_EQ(v->patch, c.patch) << c.text;
    EXPECT_EQ(v->pre, c.pre) << c.text;
    EXPECT_EQ(v->build, c.build) << c.text;
  }
}

TEST(UrlTest, ParsesAndRejects) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    int port;  // -1: none
    const char* path;
  };
  // Scheme and host are lowercased, query and fragment are dropped from the path, and an authority
  // with no path gets "/". A URL without "//", such as mailto, keeps an empty host and takes the
  // rest as its path. The rejected inputs include port 70000, above 65535, an empty port, an empty
  // scheme, a space in the host and user info.
  const Case cases[] = {
      {"http://localhost:5173", true, "localhost", 5173, "/"},
      {"HTTP://LocalHost/app?x=1#top", true, "localhost", -1, "/app"},
      {"http://[::1]:8080/", true, "[::1]", 8080, "/"},
      {"mailto:someone@example.com", true, "", -1, "someone@example.com"},
      {"http://", false, "", -1, ""},
      {"http:localhost", false, "", -1, ""},
      {"http://localhost:70000", false, "", -1, ""},
      {"http://localhost:", false, "", -1, ""},
      {"://x", false, "", -1, ""},
      {"http://local host", false, "", -1, ""},
      {"http://user@host/", false, "", -1, ""},
  };
  for (const auto& c : cases) {
    const auto url = parse_url(c.text);
    ASSERT_EQ(url.ok(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(url->host, c.host) << c.text;
    // A missing port maps to -1, so it fits the same int column as real ports.
    EXPECT_EQ(url->port ? int{*url->port} : -1, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
  }
}

}  // namespace
}  // namespace tavik::context

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "context/asset_resolver.h"
#include "context/content_type.h"
#include "context/percent_decoding.h"

namespace tavik::context {
namespace {

// A store holding the page's kinds of file; each file's content is its own key.
class MapAssetStore : public AssetStore {
 public:
  explicit MapAssetStore(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) files_[k] = k;
  }
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const override {
    const auto it = files_.find(std::string(key));
    if (it == files_.end()) return std::nullopt;
    return std::vector<std::uint8_t>(it->second.begin(), it->second.end());
  }
  std::vector<std::string> keys() const override { return {}; }
  std::vector<std::string> csp_hashes(std::string_view) const override { return {}; }

 private:
  std::map<std::string, std::string> files_;
};

const MapAssetStore& page() {
  static const MapAssetStore store{"/index.html",    "/assets/index-DcL1xUmP.js", "/assets/index-Bj7YtM0Y.css",
                                   "/blackhole.png", "/smart-docs.svg",           "/vite.svg",
                                   "/docs.html",     "/guide/index.html",         "/fonts/inter.woff2",
                                   "/x y.txt",       "/caf\xC3\xA9.png"};
  return store;
}

TEST(AssetResolverTest, MapsRequestPathsToAssets) {
  struct Case {
    const char* request;
    const char* served_key;
    const char* type;
  };
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},
      // Routes of the page get the document.
      {"/auth/step1", "/index.html", "text/html"},
      {"/auth/step1/", "/index.html", "text/html"},
      {"/sessions/abc123?type=interview", "/index.html", "text/html"},
      {"/contextualHelp/f00d/", "/index.html", "text/html"},
      // Real files get their own content and type.
      {"/assets/index-DcL1xUmP.js", "/assets/index-DcL1xUmP.js", "text/javascript"},
      {"/assets/index-Bj7YtM0Y.css", "/assets/index-Bj7YtM0Y.css", "text/css"},
      {"/blackhole.png", "/blackhole.png", "image/png"},
      {"/smart-docs.svg", "/smart-docs.svg", "image/svg+xml"},
      {"/fonts/inter.woff2", "/fonts/inter.woff2", "font/woff2"},
      // Keys keep their case: a capitalised directory is not a file.
      {"/ASSETS/index-Bj7YtM0Y.css", "/index.html", "text/html"},
      {"/Blackhole.png", "/index.html", "text/html"},
      // Percent-escapes are decoded before the look-up.
      {"/smart%2Ddocs.svg", "/smart-docs.svg", "image/svg+xml"},
      {"/smart%2ddocs.svg", "/smart-docs.svg", "image/svg+xml"},
      {"/x%20y.txt", "/x y.txt", "text/plain"},
      {"/caf%C3%A9.png", "/caf\xC3\xA9.png", "image/png"},
      {"/caf%E9.png", "/index.html", "text/html"},
      // ".html" and "/index.html" are tried before the document.
      {"/docs", "/docs.html", "text/html"},
      {"/docs/", "/docs.html", "text/html"},  // only because one trailing "/" is dropped first
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      // Backslashes and repeated separators split like path components.
      {"/assets\\index-Bj7YtM0Y.css", "/assets/index-Bj7YtM0Y.css", "text/css"},
      {"//assets//index-Bj7YtM0Y.css", "/assets/index-Bj7YtM0Y.css", "text/css"},
      {"/assets%5Cindex-DcL1xUmP.js", "/assets/index-DcL1xUmP.js", "text/javascript"},
      {"/assets%2Findex-DcL1xUmP.js", "/assets/index-DcL1xUmP.js", "text/javascript"},
      {"/../index.html", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = serve_asset(page(), c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(std::string(served->bytes.begin(), served->bytes.end()), c.served_key) << c.request;
    EXPECT_EQ(served->mime_type, c.type) << c.request;
  }
}

TEST(AssetResolverTest, NothingWhenTheDocumentIsMissing) {
  const MapAssetStore no_document{"/assets/index-DcL1xUmP.js", "/vite.svg"};
  EXPECT_FALSE(serve_asset(no_document, "/"));
  EXPECT_FALSE(serve_asset(no_document, "/auth/step1"));
  EXPECT_FALSE(serve_asset(no_document, "/index.html"));
  // Real files are still served.
  ASSERT_TRUE(serve_asset(no_document, "/vite.svg"));
  EXPECT_EQ(serve_asset(no_document, "/vite.svg")->mime_type, "image/svg+xml");
}

TEST(AssetResolverTest, AssetKeys) {
  EXPECT_EQ(asset_key_for("auth/step1"), "/auth/step1");
  EXPECT_EQ(asset_key_for("a\\b//c/"), "/a/b/c");
  EXPECT_EQ(asset_key_for(""), "/");
  EXPECT_EQ(asset_key_for("index.html"), "/index.html");
}

TEST(PercentDecodingTest, DecodesEscapesAndReplacesBadUtf8) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"%2D", "-"},
      {"a%2fb", "a/b"},
      {"100%", "100%"},
      {"%zz", "%zz"},
      {"%4", "%4"},
      {"%C3%A9", "\xC3\xA9"},
      {"%E9", "\xEF\xBF\xBD"},
      {"%C3", "\xEF\xBF\xBD"},
      {"%E2%82", "\xEF\xBF\xBD"},                   // truncated sequence: one replacement
      {"%E2%82x", "\xEF\xBF\xBDx"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: each byte
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong
      {"%F4%90%80%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(percent_decode(c.in)), c.out) << c.in;
}

TEST(ContentTypeTest, ByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html"},         {"/a.js", "text/javascript"},    {"/a.mjs", "text/javascript"},
      {"/a.css", "text/css"},               {"/a.svg", "image/svg+xml"},     {"/a.png", "image/png"},
      {"/a.PNG", "image/png"},              {"/a.woff2", "font/woff2"},      {"/a.woff", "font/woff"},
      {"/a.ttf", "font/ttf"},               {"/a.json", "application/json"}, {"/a.js.map", "application/json"},
      {"/a.wasm", "application/wasm"},      {"/a.ico", "image/vnd.microsoft.icon"},
      {"/a.jpg", "image/jpeg"},             {"/a.jpeg", "image/jpeg"},       {"/a.webp", "image/webp"},
      {"/a.gif", "image/gif"},              {"/a.txt", "text/plain"},
      {"/a.bin", "application/octet-stream"}, {"/noext", "application/octet-stream"},
      {"/dir.d/noext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace tavik::context

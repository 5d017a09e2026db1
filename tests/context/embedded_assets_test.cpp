/*
 * Compares the embedded asset store with the page's build output on disk. Every file must be
 * present under its "/"-prefixed path and decompress to identical bytes, every stream must use the
 * expected Brotli window, and the CSP script hashes must match the scripts. dist_files gives the
 * expected map and store() the real store. SetUp fails on an empty output directory, because every
 * comparison would then pass with nothing checked.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "context/application_context.h"
#include "context/asset_resolver.h"
#include "context/embedded_asset_store.h"
#include "context/embedded_context.h"

namespace tavik::context {
namespace {

namespace fs = std::filesystem;

// What the build embedded: the page's build output directory, read directly.
std::map<std::string, std::vector<std::uint8_t>> dist_files() {
  std::map<std::string, std::vector<std::uint8_t>> files;
  const fs::path root = TAVIK_TEST_UI_DIST;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string key = "/";
    // generic_string uses forward slashes on every platform, so keys look the same whatever the
    // host's path separator is.
    key += fs::relative(entry.path(), root).generic_string();
    files[key] = std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  return files;
}

std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  // A SHA-256 digest is 32 bytes, which base64 writes as 44 characters plus a terminator.
  unsigned char text[80] = {};
  const int n = EVP_EncodeBlock(text, digest, static_cast<int>(length));
  // Wraps the hash in the quoted CSP source form 'sha256-...'.
  return "'sha256-" + std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(n)) + "'";
}

class EmbeddedAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_ = dist_files();
    ASSERT_FALSE(files_.empty()) << "the page's build output " << TAVIK_TEST_UI_DIST << " is empty";
  }
  // Builds a context on each call and reads its assets pointer; the context tests expect that
  // pointer to be the same store every time.
  const AssetStore& store() const { return *build_application_context().assets; }
  std::map<std::string, std::vector<std::uint8_t>> files_;
};

TEST_F(EmbeddedAssetsTest, EveryFileDecompressesToItsBytes) {
  const auto keys = store().keys();
  // Keys must be unique, since a duplicate would make the set smaller than the list.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
  std::set<std::string> expected;
  for (const auto& [key, bytes] : files_) {
    expected.insert(key);
    const auto got = store().get(key);
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_TRUE(*got == bytes) << key << ": " << got->size() << " bytes, file has " << bytes.size();
  }
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), expected);
  EXPECT_TRUE(files_.count("/index.html")) << "the page has no document";
}

TEST_F(EmbeddedAssetsTest, EveryStreamUsesA22BitWindow) {
  // compressed() belongs to the embedded store type, so the base reference is cast to reach the
  // raw streams.
  const auto& embedded = static_cast<const EmbeddedAssetStore&>(embedded_asset_store());
  for (const auto& key : embedded.keys()) {
    const auto stream = embedded.compressed(key);
    ASSERT_TRUE(stream && !stream->empty()) << key;
    // WBITS is coded in the first bits: 1, then 3 bits holding WBITS - 17 (22 -> 5).
    EXPECT_EQ((*stream)[0] & 0x0F, 0x0B) << key;
  }
}

TEST_F(EmbeddedAssetsTest, ScriptHashesMatchTheScripts) {
  // A multiset, because two identical scripts give the same hash twice.
  std::multiset<std::string> expected;
  for (const auto& [key, bytes] : files_) {
    const auto ext = fs::path(key).extension();
    if (ext == ".js" || ext == ".mjs") expected.insert(sha256_source(bytes));
  }
  const auto hashes = store().csp_hashes("/index.html");
  // The 8 characters of "'sha256-", 44 of base64 and one closing quote make 53.
  for (const auto& h : hashes) EXPECT_EQ(h.size(), 53u) << h;
  EXPECT_EQ(std::multiset<std::string>(hashes.begin(), hashes.end()), expected);
  // No document has entries of its own, so every document gets the same list.
  EXPECT_EQ(store().csp_hashes("/other.html"), hashes);
}

TEST_F(EmbeddedAssetsTest, UnknownKeysFindNothing) {
  for (const char* key : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "/missing.js"})
    EXPECT_FALSE(store().get(key).has_value()) << key;
}

TEST_F(EmbeddedAssetsTest, StartAddressesOfBothWindowsServeTheDocument) {
  const auto& document = files_.at("/index.html");
  for (const char* address : {"/", "/auth/step1"}) {
    // "/auth/step1" has no file of its own, yet it must still yield the document.
    const auto served = serve_asset(store(), address);
    ASSERT_TRUE(served) << address;
    EXPECT_EQ(served->mime_type, "text/html");
    EXPECT_TRUE(served->bytes == document) << address;
  }
}

}  // namespace
}  // namespace tavik::context

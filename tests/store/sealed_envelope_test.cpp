#include "platform/store/sealed_envelope.h"

#include <gtest/gtest.h>

#include "envelope_fixtures.h"

namespace tavik::store {
namespace {

const std::string kKey(32, 'k');

TEST(SealedEnvelope, RoundTripsAndHidesThePlaintext) {
  const std::string plain = R"({"userSession":{"idToken":"secret-token-text"}})";
  auto sealed = seal(kKey, plain, ".session");
  ASSERT_TRUE(sealed) << sealed.error();
  EXPECT_TRUE(is_sealed(*sealed));
  EXPECT_EQ(sealed->find("secret-token-text"), std::string::npos);

  auto opened = unseal(kKey, *sealed, ".session");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, plain);

  // A fresh nonce each time: the same content never seals to the same bytes.
  auto again = seal(kKey, plain, ".session");
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *sealed);
}

TEST(SealedEnvelope, EmptyPlaintextRoundTrips) {
  auto sealed = seal(kKey, "", "x");
  ASSERT_TRUE(sealed);
  auto opened = unseal(kKey, *sealed, "x");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, "");
}

TEST(SealedEnvelope, RefusesAnotherKeyAnotherNameOrATruncatedEnvelope) {
  auto sealed = seal(kKey, "{\"a\":1}", ".session");
  ASSERT_TRUE(sealed);
  EXPECT_FALSE(unseal(std::string(32, 'x'), *sealed, ".session"));
  EXPECT_FALSE(unseal(kKey, *sealed, ".session2"));  // the name is authenticated
  EXPECT_FALSE(unseal(kKey, sealed->substr(0, sealed->size() - 1), ".session"));
  EXPECT_FALSE(unseal(kKey, sealed->substr(0, 20), ".session"));
  EXPECT_FALSE(seal("short", "{}", ".session"));
}

TEST(SealedEnvelope, TellsClearJsonFromSealedData) {
  EXPECT_FALSE(is_sealed("{\"userSession\":{}}"));
  EXPECT_FALSE(is_sealed(""));
  EXPECT_FALSE(is_sealed("TVKSEAL"));  // magic without a version
  EXPECT_FALSE(is_sealed(std::string("TVKSEAL") + '\x03' + std::string(40, 'a')));  // a version to come
}

TEST(SealedEnvelope, NamesTheKeyThatSealedIt) {
  auto sealed = seal(kKey, "{}", ".session");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(static_cast<unsigned char>((*sealed)[7]), kSealVersion);
  EXPECT_EQ(sealed->substr(8, kKeyIdSize), key_id(kKey));
  EXPECT_NE(key_id(kKey), key_id(std::string(32, 'x')));
  EXPECT_EQ(sealed->find(kKey), std::string::npos);

  // The id is authenticated: naming another key does not open it with that key, nor with its own.
  std::string renamed = *sealed;
  renamed.replace(8, kKeyIdSize, key_id(std::string(32, 'x')));
  EXPECT_FALSE(unseal(std::string(32, 'x'), renamed, ".session"));
  EXPECT_FALSE(unseal(kKey, renamed, ".session"));
}

// A file written before envelopes named their key (version 1) still opens.
TEST(SealedEnvelope, OpensTheFirstVersionWithoutAKeyId) {
  const std::string v1 = fixtures::from_hex(fixtures::kFirstVersionSession);
  EXPECT_TRUE(is_sealed(v1));
  auto opened = unseal(kKey, v1, ".session");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, R"({"userSession":{"userId":"42"}})");
  EXPECT_FALSE(unseal(std::string(32, 'x'), v1, ".session"));
  EXPECT_FALSE(unseal(kKey, v1, "settings.json"));
}

}  // namespace
}  // namespace tavik::store

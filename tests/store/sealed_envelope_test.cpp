#include "platform/store/sealed_envelope.h"

#include <gtest/gtest.h>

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
  EXPECT_FALSE(is_sealed(std::string("TVKSEAL") + '\x02' + std::string(40, 'a')));
}

}  // namespace
}  // namespace tavik::store

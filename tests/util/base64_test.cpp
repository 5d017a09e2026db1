/*
 * Checks base64_encode and base64_decode against fixed vectors, round trips for lengths 0 through
 * 9, and a strict decoder that returns an empty optional for malformed text. Vectors with NUL
 * bytes are built with explicit lengths so that string_view does not stop at the first NUL. The
 * "+/+/" vector covers the two non-alphanumeric symbols of the alphabet.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavik {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesKnownVectors) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"Man", "TWFu"},
      {"\xFB\xFF\xBF", "+/+/"},
      {std::string_view("\0\xff\x10 binary", 10), "AP8QIGJpbmFyeQ=="},
      {std::string_view("\0\x01\x02\xff", 4), "AAEC/w=="},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded) << encoded;
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(Base64, RoundTripsEveryTailLength) {
  std::vector<std::uint8_t> bytes;
  // Lengths 0 to 9 hit each remainder modulo 3 several times; the cast wraps n * 37 + 200 modulo
  // 256, so n = 2 gives 274, which becomes 18.
  for (int n = 0; n < 10; ++n) {
    const auto text = base64_encode(bytes);
    // Padding always fills the last group, so the encoded length is a multiple of 4 even for empty
    // input.
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(base64_decode(text), bytes) << text;
    bytes.push_back(static_cast<std::uint8_t>(n * 37 + 200));
  }
}

// Each text must be rejected outright: no whitespace, padding only at the end of the final group,
// and at most two padding signs.
TEST(Base64, RejectsMalformedText) {
  for (const char* bad : {
           "A", "Zm9", "AB===",            // not whole groups of four
           "A*==", "Zm9v!mFy", "***",      // symbols outside the alphabet
           "Zm9v\nZm9v", "Zm9v ", " Zm9v",  // line breaks and spaces
           "AB=C", "AAA=A", "Zm=v",        // data after padding
           "A===", "====",                 // more padding than a group allows
           "Zg==Zg==",                     // padding before the last group
       })
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tavik

#include "lib/token_redaction.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct RedactionCase {
  const char* name;
  std::string line;
  std::string printed;
};

void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.name; }

class TokenRedaction : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(TokenRedaction, HidesEveryTokenValueAndNothingElse) {
  EXPECT_EQ(redact_token_values(GetParam().line), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TokenRedaction,
    ::testing::Values(
        RedactionCase{"websocket_failure",
                      "CONSOLE NETWORK ERROR WebSocket connection to "
                      "'wss://live.example.test/ws?sessionId=7&token=eyJhbGciOi.eyJzdWIi.c2lnbmF0dXJl' failed: "
                      "Connection refused",
                      "CONSOLE NETWORK ERROR WebSocket connection to "
                      "'wss://live.example.test/ws?sessionId=7&token=[redacted]' failed: Connection refused"},
        RedactionCase{"first_parameter_then_more", "GET /ws?token=abc%2Fdef&x=1#top", "GET /ws?token=[redacted]&x=1#top"},
        RedactionCase{"end_of_line", "ws://127.0.0.1:9/?token=abc", "ws://127.0.0.1:9/?token=[redacted]"},
        RedactionCase{"in_a_fragment", "https://a.test/#token=abc", "https://a.test/#token=[redacted]"},
        RedactionCase{"two_addresses", "\"a?token=1\" then <b&token=2>", "\"a?token=[redacted]\" then <b&token=[redacted]>"},
        RedactionCase{"other_names_kept", "?tokens=1&mytoken=2&token_type=3&x=token=4",
                      "?tokens=1&mytoken=2&token_type=3&x=token=4"},
        RedactionCase{"empty_value_kept", "?token=&a=1", "?token=&a=1"},
        RedactionCase{"plain_text_kept", "token=abc is not an address", "token=abc is not an address"},
        RedactionCase{"nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavik

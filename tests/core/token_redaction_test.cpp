/*
 * Tests redaction of the value of a URL parameter named exactly token, such as `?token=abc`, while
 * every other part of the line is kept. The whole-line call redact_token_values is checked against
 * each case. A streaming TokenRedactor is then fed the same lines in pieces and must print the
 * same output, which means it has to hold back bytes that could still turn out to be part of a
 * value. LineBuffer wraps a TokenRedactor for lines too long to buffer, and must also keep every
 * value byte from being printed.
 */
#include "lib/token_redaction.h"

#include <gtest/gtest.h>

#include "lib/line_buffer.h"

namespace tavik {
namespace {

struct RedactionCase {
  const char* name;
  std::string line;
  std::string printed;
};

// Called by gtest when it shows a parameter, so failure messages give the case name instead of the
// whole line.
void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.name; }

class TokenRedaction : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(TokenRedaction, HidesEveryTokenValueAndNothingElse) {
  EXPECT_EQ(redact_token_values(GetParam().line), GetParam().printed);
}

// However a line is split into pieces, the redactor prints what it prints for the whole.
TEST_P(TokenRedaction, PrintsTheSameForAnySplitOfTheLine) {
  const std::string& line = GetParam().line;
  // The cut runs up to and including line.size(), so both an empty first piece and an empty last
  // piece are tried; "?token=&a=1" (11 bytes) gives 12 splits.
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    // A fresh redactor for each split, so bytes held back from an earlier split cannot leak into
    // this one.
    TokenRedactor redactor;
    // Passing false says the line has not ended, so the redactor may keep back a tail such as
    // "?tok" or a value's start until it knows more.
    const std::string first = redactor.pass(std::string_view(line).substr(0, cut), false);
    EXPECT_EQ(first + redactor.pass(std::string_view(line).substr(cut), true), GetParam().printed) << "cut at " << cut;
  }
  TokenRedactor bytewise;
  std::string printed;
  // One byte per call is the worst split. The final empty piece with true ends the line and must
  // release whatever is still held.
  for (const char c : line) printed += bytewise.pass(std::string_view(&c, 1), false);
  EXPECT_EQ(printed + bytewise.pass("", true), GetParam().printed);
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
        RedactionCase{"value_holding_a_name", "?token=a?token=b c", "?token=[redacted] c"},
        RedactionCase{"nothing", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A true flag closes the line, so "a?tok" and "en=x" are separate lines and never join into
// "?token=x"; "cd" is not treated as more of the value "ab".
TEST(TokenRedactor, AFinishedLineLeavesNothingForTheNext) {
  TokenRedactor redactor;
  EXPECT_EQ(redactor.pass("open ?token=ab", true), "open ?token=[redacted]");
  EXPECT_EQ(redactor.pass("cd", true), "cd");
  EXPECT_EQ(redactor.pass("a?tok", true), "a?tok");
  EXPECT_EQ(redactor.pass("en=x", true), "en=x");
}

// A line longer than the line buffer holds goes out in pieces; the smallest such line that
// once printed a value is 65,537 bytes of text and then "#token=x". No value byte ('x',
// 'Q', '9' appear nowhere else) is printed wherever the cut falls, in the name or the value.
TEST(TokenRedactor, HidesAValueCutByTheLineBufferAtAnyPosition) {
  // One byte over kMaxLineBytes, so LineBuffer has to pass part of the line on before any newline
  // arrives.
  const std::string filler(LineBuffer::kMaxLineBytes + 1, '-');
  const std::string address = "#token=xQ9xQ9";
  // address is 13 bytes, so 14 cuts cover every position from before '#' to after the last '9'.
  for (std::size_t cut = 0; cut <= address.size(); ++cut) {
    LineBuffer lines{TokenRedactor()};
    std::string printed = lines.take(filler + address.substr(0, cut));
    // The first take must already have printed the filler; otherwise the piece boundary this case
    // is meant to test never happened.
    ASSERT_TRUE(printed.starts_with(filler)) << "the line was not cut at " << cut;
    printed += lines.take(address.substr(cut) + "&more=1\nlast ?token=xQ9");
    // finish() flushes the unterminated last line, whose value must be redacted too.
    printed += lines.finish();
    EXPECT_EQ(printed, filler + "#token=[redacted]&more=1\nlast ?token=[redacted]") << "cut at " << cut;
    EXPECT_EQ(printed.find_first_of("xQ9"), std::string::npos) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace tavik

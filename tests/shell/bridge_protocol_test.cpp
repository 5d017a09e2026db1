/*
 * Checks the JSON bridge message codec. decode_bridge_request turns page text into a command name,
 * an optional page key, and either a JSON object or raw bytes, and it rejects bad input with fixed
 * messages. encode_resolved and encode_rejected wrap handler results in ok/value or ok/error
 * envelopes. json_for_script is checked for its escapes, and channel_id_from_arg for the one
 * argument shape that names a channel.
 */
#include "platform/linux/shell/bridge_protocol.h"

#include <gtest/gtest.h>

namespace tavik::shell {
namespace {

TEST(BridgeRequest, DecodesCommandWithObjectArguments) {
  auto request = decode_bridge_request(R"({"key":"k1","cmd":"echo","args":{"a":[1,2]}})");
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->page_key, "k1");
  EXPECT_EQ(request->cmd, "echo");
  // args is a variant, and a JSON payload is held as its Json alternative, so std::get throws if
  // the bytes alternative was chosen instead.
  EXPECT_EQ(std::get<Json>(request->args), Json::parse(R"({"a":[1,2]})"));
}

TEST(BridgeRequest, MissingOrNullArgumentsBecomeAnEmptyObject) {
  // An absent args key and an explicit null must give the same empty object, so handlers never
  // receive null arguments.
  for (const char* text : {R"({"cmd":"go_to_main"})", R"({"cmd":"go_to_main","args":null})"}) {
    auto request = decode_bridge_request(text);
    ASSERT_TRUE(request.ok()) << text;
    EXPECT_EQ(std::get<Json>(request->args), Json::object()) << text;
  }
}

TEST(BridgeRequest, DecodesARawBytesPayload) {
  auto request = decode_bridge_request(R"({"cmd":"upload","bytes":"AAEC/w=="})");
  ASSERT_TRUE(request.ok()) << request.error();
  // The bytes key carries base64 text; here it decodes to four bytes, the last being 255, so
  // values above 127 must come through intact.
  EXPECT_EQ(std::get<platform::Bytes>(request->args), (platform::Bytes{0, 1, 2, 255}));
}

// A well-formed request padded with spaces to exactly `size` bytes.
std::string request_of_size(std::size_t size) {
  std::string text = R"({"cmd":"plugin:path|normalize","args":{"path":"a"}})";
  // Trailing spaces are insignificant JSON whitespace, so padding keeps the text valid; a size
  // smaller than the literal would cut it instead.
  text.resize(size, ' ');
  return text;
}

TEST(BridgeRequest, AcceptsARequestOfTheSizeLimit) {
  // Exactly the limit is accepted, so the bound is inclusive; one byte over is in the rejection
  // table below.
  const auto request = decode_bridge_request(request_of_size(kMaxBridgeRequestBytes));
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(request->cmd, "plugin:path|normalize");
}

TEST(BridgeRequest, RejectsMalformedMessagesWithAClearText) {
  const std::pair<std::string, std::string> cases[] = {
      {"not json", "invalid request: not JSON"},
      {"[1,2]", "invalid request: not an object"},
      {R"({"args":{}})", "invalid request: missing command name"},
      {R"({"cmd":""})", "invalid request: missing command name"},
      {R"({"cmd":7})", "invalid request: missing command name"},
      {R"({"cmd":"x","args":[1]})", "invalid request: args must be an object"},
      {R"({"cmd":"x","args":"a"})", "invalid request: args must be an object"},
      {R"({"cmd":"x","bytes":"***"})", "invalid request: bytes must be base64 text"},
      {R"({"cmd":"x","bytes":5})", "invalid request: bytes must be base64 text"},
      {R"({"cmd":"x","bytes":"AA==","args":{}})", "invalid request: both args and bytes"},
      // Refused before decoding, whatever it holds.
      {request_of_size(kMaxBridgeRequestBytes + 1), "invalid request: larger than 1 MiB"},
      {R"({"cmd":")" + std::string(32 << 20, 'x') + R"("})", "invalid request: larger than 1 MiB"},
  };
  for (const auto& [text, error] : cases) {
    auto request = decode_bridge_request(text);
    // Only the first 80 characters are printed, so a failure on the 32 MiB case stays readable.
    ASSERT_FALSE(request.ok()) << text.substr(0, 80);
    EXPECT_EQ(request.error(), error) << text.substr(0, 80);
  }
  // Deep nesting must end in a parse error, not a stack overflow. The 42-character prefix puts the
  // first '[' at column 43 as the third open level, so the 127th '[' opens level 129 at column
  // 169.
  const auto nested = decode_bridge_request(R"({"cmd":"plugin:store|set","args":{"value":)" +
                                            std::string(100'000, '[') + std::string(100'000, ']') + "}}");
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error(), "invalid request: parse error at line 1, column 169: nesting deeper than 128 levels");
}

TEST(BridgeReply, EnvelopesCarryTheValueOrTheErrorText) {
  // Both sides are reparsed, so only JSON values are compared and key order in the envelope does
  // not matter.
  EXPECT_EQ(Json::parse(encode_resolved(Json{{"b", 1}, {"a", nullptr}})),
            Json::parse(R"({"ok":true,"value":{"b":1,"a":null}})"));
  EXPECT_EQ(Json::parse(encode_rejected("Command x not found")),
            Json::parse(R"({"ok":false,"error":"Command x not found"})"));
  // Invalid UTF-8 from a handler is replaced rather than thrown.
  EXPECT_NO_THROW(Json::parse(encode_resolved(Json(std::string("bad \xFF byte")))));
}

TEST(ScriptJson, EscapesLineSeparatorsAndSurvivesInvalidUtf8) {
  const auto text = json_for_script(Json(std::string("a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\xC3")));
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_NE(text.find("\\u2028"), std::string::npos);
  EXPECT_NE(text.find("\\u2029"), std::string::npos);
}

TEST(ChannelReference, OnlyTheExactShapeNamesAChannel) {
  // Only an object whose single key is __tavikChannel, holding a non-negative integer, names a
  // channel. A negative or string value, an extra key, another key, a bare number and null all
  // give nullopt.
  EXPECT_EQ(channel_id_from_arg(Json::parse(R"({"__tavikChannel":7})")), 7u);
  for (const char* text : {R"({"__tavikChannel":-1})", R"({"__tavikChannel":"7"})",
                           R"({"__tavikChannel":7,"x":1})", R"({"id":7})", "7", "null"})
    EXPECT_FALSE(channel_id_from_arg(Json::parse(text)).has_value()) << text;
}

}  // namespace
}  // namespace tavik::shell

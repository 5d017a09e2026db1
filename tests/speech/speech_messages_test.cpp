/*
 * Checks the wire-format pieces of the speech protocol. It covers request ids in compact and
 * hyphenated form, UTC timestamps with milliseconds, and text messages made of CRLF headers and a
 * body. It also covers binary audio messages prefixed by a two-byte big-endian header length,
 * parsing of the service's text messages, and the JSON config body that describes the client. Each
 * test calls one builder or parser directly and compares exact strings or bytes.
 */
#include <gtest/gtest.h>

#include <regex>

#include "audio/speech/request_id.h"
#include "audio/speech/speech_config_body.h"
#include "audio/speech/speech_messages.h"
#include "util/json.h"

namespace tavik::audio::speech {
namespace {

TEST(RequestId, CompactAndHyphenatedForms) {
  // The compact form is the sixteen bytes as lowercase hex in order; the hyphenated form splits
  // those 32 digits 8-4-4-4-12.
  const auto id = RequestId::from_bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x10,
                                         0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe});
  EXPECT_EQ(id.compact(), "0123456789abcdef1032547698badcfe");
  EXPECT_EQ(id.hyphenated(), "01234567-89ab-cdef-1032-547698badcfe");

  const auto first = RequestId::random();
  const auto second = RequestId::random();
  EXPECT_NE(first.compact(), second.compact());
  // Random ids must match the version 4 layout: a 4 opening the third group and one of 8, 9, a or
  // b opening the fourth.
  EXPECT_TRUE(std::regex_match(first.hyphenated(),
                               std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                          "[0-9a-f]{12}$")))
      << first.hyphenated();
}

TEST(SpeechMessages, TimestampIsUtcWithMilliseconds) {
  using namespace std::chrono;
  const auto when = system_clock::time_point(milliseconds(1714555800123));
  // Milliseconds below a second are kept as three zero-padded digits, so 5 ms prints as .005.
  EXPECT_EQ(iso8601_utc(when), "2024-05-01T09:30:00.123Z");
  EXPECT_EQ(iso8601_utc(system_clock::time_point(milliseconds(5))), "1970-01-01T00:00:00.005Z");
}

TEST(SpeechMessages, TextMessageHasHeadersBlankLineAndBody) {
  // Each argument is copied verbatim into the header order Path, X-RequestId, X-Timestamp,
  // Content-Type, followed by a blank line and the body.
  const auto message = make_text_message("speech.config", "abc", "2024-05-01T09:30:00.123Z",
                                         "application/json; charset=utf-8", R"({"a":1})");
  EXPECT_EQ(message,
            "Path: speech.config\r\nX-RequestId: abc\r\nX-Timestamp: 2024-05-01T09:30:00.123Z\r\n"
            "Content-Type: application/json; charset=utf-8\r\n\r\n{\"a\":1}");
}

TEST(SpeechMessages, AudioMessageHasBigEndianHeaderLengthThenHeadersThenBytes) {
  const std::vector<std::uint8_t> audio{'R', 'I', 'F', 'F', 0xFF};
  // true marks the first audio message, the only one with a Content-Type. Its headers take 13 + 18
  // + 16 + 25 = 72 bytes, so the prefix is 0x00, 0x48 and the whole message is 2 + 72 + 5 = 79
  // bytes.
  const auto first = make_audio_message("abc", "T", true, audio);
  const std::string headers =
      "Path: audio\r\nX-RequestId: abc\r\nX-Timestamp: T\r\nContent-Type: audio/wav\r\n";
  ASSERT_EQ(first.size(), 2 + headers.size() + audio.size());
  EXPECT_EQ(first[0], headers.size() >> 8);
  EXPECT_EQ(first[1], headers.size() & 0xFF);
  EXPECT_EQ(std::string(first.begin() + 2, first.begin() + 2 + headers.size()), headers);
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), first.end() - audio.size()));

  // Later messages do not repeat the content type; an empty one ends the audio.
  const auto end = make_audio_message("abc", "T", false, {});
  // Without Content-Type the header block is 13 + 18 + 16 = 47 bytes, and nothing follows it.
  const std::string end_headers = "Path: audio\r\nX-RequestId: abc\r\nX-Timestamp: T\r\n";
  ASSERT_EQ(end.size(), 2 + end_headers.size());
  EXPECT_EQ(std::string(end.begin() + 2, end.end()), end_headers);
}

TEST(SpeechMessages, LongHeaderBlockUsesBothLengthBytes) {
  // A 300-character id makes the header block 13 + 315 + 16 = 344 bytes, so the prefix is 0x01,
  // 0x58 and the high byte is no longer zero.
  const std::string long_id(300, 'a');
  const auto message = make_audio_message(long_id, "T", false, {});
  const std::size_t length = (std::size_t{message[0]} << 8) | message[1];
  EXPECT_GT(length, 255u);
  EXPECT_EQ(message.size(), 2 + length);
}

TEST(SpeechMessages, ParsesServiceTextMessages) {
  // Header names match without regard to case, and the space after the colon is optional. Text
  // after the blank line stays body even when it contains a colon.
  auto parsed = parse_text_message(
      "Path: speech.hypothesis\r\nX-RequestId: 123\r\ncontent-type:application/json\r\n\r\n"
      "{\"Text\":\"a: b\"}");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->header("path"), "speech.hypothesis");
  EXPECT_EQ(parsed->header("Content-Type"), "application/json");
  EXPECT_EQ(parsed->body, "{\"Text\":\"a: b\"}");
  // A header that is not present gives an empty optional rather than an empty string.
  EXPECT_FALSE(parsed->header("X-Timestamp").has_value());
}

TEST(SpeechMessages, RejectsBrokenFraming) {
  // Headers not closed by a blank line fail, and so does a header line without a colon.
  EXPECT_FALSE(parse_text_message("Path: turn.end\r\n{}"));
  EXPECT_FALSE(parse_text_message("no colon here\r\n\r\n{}"));
}

TEST(SpeechConfigBody, DescribesClientAndAnUnknownAudioSource) {
  ClientDescription client;
  client.os_name = "Linux";
  client.os_version = "6.1.0";
  // The audio source is fixed to Unknown connectivity with empty manufacturer, model and type,
  // whatever the client fields say.
  const auto body = Json::parse(make_speech_config_body(client));
  EXPECT_EQ(body["context"]["system"]["name"], "tavik-desktop");
  EXPECT_EQ(body["context"]["os"]["version"], "6.1.0");
  EXPECT_EQ(body["context"]["audio"]["source"].dump(),
            R"({"connectivity":"Unknown","manufacturer":"","model":"","type":""})");
}

}  // namespace
}  // namespace tavik::audio::speech

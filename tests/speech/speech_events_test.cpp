/*
 * Checks how parsed service text messages become speech events. Each test frames a message from a
 * path and a JSON body with parse_text_message, then hands it to interpret_service_message with a
 * fixed request id. It then inspects the event variant and the ends_stream flag. Session,
 * detection and partial results carry the id given, and phrase messages pick their variant by
 * RecognitionStatus. Unused paths yield no event, and bad bodies or a missing Path become
 * SpeechError events with fixed wording.
 */
#include <gtest/gtest.h>

#include "audio/speech/speech_events.h"
#include "audio/speech/speech_messages.h"

namespace tavik::audio::speech {
namespace {

// The id passed to interpretation; events are expected to carry this exact string back as their
// request_id.
constexpr const char* kId = "01234567-89ab-cdef-1032-547698badcfe";

// Frames the message the way the service does: Path and X-RequestId headers, CRLF line ends, then
// a blank line before the body.
InterpretedMessage interpret(const std::string& path, const std::string& body) {
  auto message = parse_text_message("Path: " + path +
                                    "\r\nX-RequestId: 0123456789abcdef1032547698badcfe\r\n"
                                    "Content-Type: application/json\r\n\r\n" +
                                    body);
  EXPECT_TRUE(message);
  return interpret_service_message(*message, kId);
}

TEST(SpeechEvents, SessionAndDetectionMessages) {
  // turn.start opens the stream without ending it; only turn.end below sets ends_stream.
  auto start = interpret("turn.start", R"({"context":{"serviceTag":"x"}})");
  ASSERT_TRUE(start.event);
  EXPECT_EQ(std::get<SessionStarted>(*start.event).request_id, kId);
  EXPECT_FALSE(start.ends_stream);

  auto end = interpret("turn.end", "{}");
  ASSERT_TRUE(end.event);
  EXPECT_EQ(std::get<SessionEnded>(*end.event).request_id, kId);
  EXPECT_TRUE(end.ends_stream);

  // The largest 64-bit value, which a double cannot hold exactly, must come back unchanged, and 0
  // must too, so offsets are read as unsigned 64-bit integers.
  auto detected = interpret("speech.startDetected", R"({"Offset":18446744073709551615})");
  EXPECT_EQ(std::get<SpeechStartDetected>(*detected.event).offset, 18446744073709551615ULL);
  auto ended = interpret("speech.endDetected", R"({"Offset":0})");
  EXPECT_EQ(std::get<SpeechEndDetected>(*ended.event).offset, 0u);

  auto partial = interpret("speech.hypothesis", R"({"Text":"hello wor","Offset":1})");
  const auto& result = std::get<PartialResult>(*partial.event);
  EXPECT_EQ(result.text, "hello wor");
  EXPECT_EQ(result.request_id, kId);
}

TEST(SpeechEvents, PhraseByRecognitionStatus) {
  struct Case {
    const char* status;
    int kind;  // variant index
    std::string error;
  };
  // Variant indices 5, 6 and 7 are FinalResult, NoMatch and SpeechError, as the std::get checks
  // below confirm. Every timeout-like status maps to NoMatch, and a status that is not known
  // becomes an error naming it, e.g. Dictated.
  const Case cases[] = {
      {"Success", 5, ""},
      {"NoMatch", 6, ""},
      {"InitialSilenceTimeout", 6, ""},
      {"BabbleTimeout", 6, ""},
      {"EndOfDictation", 6, ""},
      {"Error", 7, "Runtime error: the service could not recognize the audio"},
      {"TooManyRequests", 7, "Rate limited"},
      {"Dictated", 7, "Invalid response from server: unknown recognition status Dictated"},
  };
  for (const auto& c : cases) {
    // Every body carries DisplayText, so RecognitionStatus alone decides the variant.
    auto interpreted = interpret(
        "speech.phrase",
        std::string(R"({"RecognitionStatus":")") + c.status + R"(","DisplayText":"Hello.")" + "}");
    ASSERT_TRUE(interpreted.event) << c.status;
    EXPECT_EQ(static_cast<int>(interpreted.event->index()), c.kind) << c.status;
    // A phrase never ends the stream, whatever its status.
    EXPECT_FALSE(interpreted.ends_stream);
    if (c.kind == 5) {
      EXPECT_EQ(std::get<FinalResult>(*interpreted.event).text, "Hello.");
      EXPECT_EQ(std::get<FinalResult>(*interpreted.event).request_id, kId);
    }
    if (c.kind == 6) {
      EXPECT_EQ(std::get<NoMatch>(*interpreted.event).request_id, kId);
    }
    if (c.kind == 7) {
      EXPECT_EQ(std::get<SpeechError>(*interpreted.event).message, c.error);
    }
  }
}

TEST(SpeechEvents, UnusedPathsCarryNothing) {
  // speech.fragment is accepted without producing an event or ending the stream.
  auto fragment = interpret("speech.fragment", R"({"Text":"x"})");
  EXPECT_FALSE(fragment.event);
  EXPECT_FALSE(fragment.ends_stream);
}

TEST(SpeechEvents, MalformedBodiesBecomeErrors) {
  struct Case {
    const char* path;
    const char* body;
  };
  // Covers text that is not JSON, a missing required Text, RecognitionStatus or DisplayText, a
  // negative or quoted offset, and an array where an object is expected.
  const Case cases[] = {
      {"speech.hypothesis", "not json"},
      {"speech.hypothesis", R"({"Offset":1})"},
      {"speech.startDetected", R"({"Offset":-5})"},
      {"speech.endDetected", R"({"Offset":"12"})"},
      {"speech.phrase", R"({"DisplayText":"x"})"},
      {"speech.phrase", R"({"RecognitionStatus":"Success"})"},
      {"speech.phrase", R"([1,2])"},
  };
  for (const auto& c : cases) {
    auto interpreted = interpret(c.path, c.body);
    ASSERT_TRUE(interpreted.event) << c.path << " " << c.body;
    const auto* error = std::get_if<SpeechError>(&*interpreted.event);
    ASSERT_NE(error, nullptr) << c.path << " " << c.body;
    // rfind at position 0 is a prefix test: the message must start with the fixed wording followed
    // directly by the path, whatever detail follows.
    EXPECT_EQ(error->message.rfind("Failed to parse response from server: " + std::string(c.path), 0),
              0u)
        << error->message;
  }
}

TEST(SpeechEvents, MessageWithoutPathIsAnError) {
  // Framing accepts a message with no Path header; the missing path is caught only at
  // interpretation.
  auto message = parse_text_message("X-RequestId: 1\r\n\r\n{}");
  ASSERT_TRUE(message);
  auto interpreted = interpret_service_message(*message, kId);
  ASSERT_TRUE(interpreted.event);
  EXPECT_EQ(std::get<SpeechError>(*interpreted.event).message,
            "Invalid response from server: message without a Path");
}

}  // namespace
}  // namespace tavik::audio::speech

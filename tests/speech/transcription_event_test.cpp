/*
 * Checks how transcription events turn into JSON text. Each event becomes an object with an event
 * name and a data object whose keys come out in a fixed order with no spaces. Text is escaped by
 * JSON rules but otherwise kept byte for byte. unix_millis_now must report the wall clock in whole
 * milliseconds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "audio/stt.h"

namespace tavik::audio {
namespace {

TEST(TranscriptionEvent, CompactJsonWithTheKeysInOrder) {
  EXPECT_EQ(to_json(IntrimEvent{"u-1", "hello"}).dump(),
            R"({"event":"intrim","data":{"uuid":"u-1","text":"hello"}})");
  EXPECT_EQ(to_json(FinalEvent{1714555800123, "u-1", "Hello."}).dump(),
            R"({"event":"final","data":{"timestamp":1714555800123,"uuid":"u-1","text":"Hello."}})");
  EXPECT_EQ(to_json(ErrorEvent{"to connect to azure: Invalid credentials"}).dump(),
            R"({"event":"error","data":{"message":"to connect to azure: Invalid credentials"}})");
  EXPECT_EQ(to_json(UnMatchEvent{}).dump(),
            R"({"event":"unMatch","data":{"reason":"Unmatched Speech"}})");
}

TEST(TranscriptionEvent, TextIsEscapedNotAltered) {
  EXPECT_EQ(to_json(IntrimEvent{"u", "say \"hi\"\n\xC3\xA9"}).dump(),
            "{\"event\":\"intrim\",\"data\":{\"uuid\":\"u\",\"text\":\"say \\\"hi\\\"\\n\xC3\xA9\"}}");
}

TEST(TranscriptionEvent, TimestampIsWholeMillisecondsOfTheWallClock) {
  // Taking floored clock readings on both sides of the call proves the result falls between them,
  // with no fixed time to compare against.
  const auto before = std::chrono::floor<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const auto now = unix_millis_now();
  const auto after = std::chrono::floor<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace tavik::audio

#include "util/json_describe.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(DescribeJsonValue, WordsEachKindInBothWordings) {
  struct Case {
    Json value;
    const char* full;
    const char* abridged;
  };
  const Case cases[] = {
      {nullptr, "null", "null"},
      {true, "boolean `true`", "boolean `true`"},
      {-1, "integer `-1`", "integer `-1`"},
      {7u, "integer `7`", "integer `7`"},
      {1.5, "floating point `1.5`", "floating point `1.5`"},
      {"x", "string \"x\"", "string \"x\""},
      {"a\"b\\\n\x01", "string \"a\\\"b\\\\\\n\\u{1}\"", "string \"a\\\"b\\\\\\n\\u0001\""},
      {Json::array({1}), "sequence", "a sequence"},
      {Json::object(), "map", "a map"},
      {Json::binary({1, 2}), "byte array", "bytes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_json_value(c.value), c.full) << c.value.dump();
    EXPECT_EQ(describe_json_value(c.value, JsonWording::abridged), c.abridged) << c.value.dump();
  }
}

// A 45-character string is cut in the abridged wording to its first 40 characters plus "..."; a
// string of exactly 40 is left whole.
TEST(DescribeJsonValue, AbridgedWordingCutsLongStrings) {
  const std::string text = std::string(40, 'a') + "bcdef";
  EXPECT_EQ(describe_json_value(text), "string \"" + text + "\"");
  EXPECT_EQ(describe_json_value(text, JsonWording::abridged), "string \"" + std::string(40, 'a') + "...\"");
  EXPECT_EQ(describe_json_value(std::string(40, 'a'), JsonWording::abridged),
            "string \"" + std::string(40, 'a') + "\"");
}

// The message has the form "invalid type: <description>, expected <expected>", with the
// description in the chosen wording.
TEST(InvalidType, NamesWhatWasFoundAndWhatWasExpected) {
  EXPECT_EQ(invalid_type(Json::array(), "f32"), "invalid type: sequence, expected f32");
  EXPECT_EQ(invalid_type(Json::array(), "a string", JsonWording::abridged),
            "invalid type: a sequence, expected a string");
}

}  // namespace
}  // namespace tavik

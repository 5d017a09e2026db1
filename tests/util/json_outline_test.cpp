/*
 * Tests outline_json, which accepts only text that is exactly one well-formed JSON value and
 * reports its top-level kind and members, and also tests is_json_number. A parameterized table
 * pairs each text with its expected kind, or nullopt when the text must be refused. Each case's
 * name is used as the test name and printed through PrintTo.
 */
#include "util/json_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

using Kind = JsonOutline::Kind;

struct OutlineCase {
  const char* name;
  std::string text;
  std::optional<Kind> kind;  // nothing: not well-formed
};

// PrintTo makes gtest show a failing case by its name instead of dumping its text, which can hold
// 200 000 brackets or invalid bytes.
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class JsonOutlineForms : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(JsonOutlineForms, TellsWellFormedTextsFromTheRest) {
  const auto outline = outline_json(GetParam().text);
  // Presence is asserted first so that the kind is compared only when both sides have one.
  ASSERT_EQ(outline.has_value(), GetParam().kind.has_value());
  if (outline) {
    EXPECT_EQ(outline->kind, *GetParam().kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonOutlineForms,
    ::testing::Values(
        OutlineCase{"empty_object", " {\t} \r\n", Kind::Object}, OutlineCase{"empty_array", "[]", Kind::Array},
        OutlineCase{"scalar", " -0.5e+3 ", Kind::Scalar}, OutlineCase{"literal", "null", Kind::Scalar},
        OutlineCase{"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9"])", Kind::Array},
        OutlineCase{"unpaired_surrogates", R"({"\udc00":"\ud800"})", Kind::Object},
        OutlineCase{"deeper_than_any_stack", std::string(100'000, '[') + std::string(100'000, ']'), Kind::Array},
        OutlineCase{"nothing", "", std::nullopt}, OutlineCase{"only_space", "  ", std::nullopt},
        OutlineCase{"trailing_comma", "[1,]", std::nullopt}, OutlineCase{"member_without_value", R"({"a"})", std::nullopt},
        OutlineCase{"trailing_comma_in_object", R"({"a":1,})", std::nullopt},
        OutlineCase{"nested_trailing_comma", R"({"a":[{"b":1,}]})", std::nullopt},
        OutlineCase{"mismatched_brackets", "[{]}", std::nullopt}, OutlineCase{"unclosed", "[[1]", std::nullopt},
        OutlineCase{"leading_zero", "01", std::nullopt}, OutlineCase{"bare_point", "1.", std::nullopt},
        OutlineCase{"bare_minus", "-", std::nullopt}, OutlineCase{"bare_exponent", "1e", std::nullopt},
        OutlineCase{"cut_literal", "tru", std::nullopt}, OutlineCase{"unknown_escape", R"("\x")", std::nullopt},
        OutlineCase{"short_unicode_escape", R"("\u12")", std::nullopt},
        OutlineCase{"raw_control_character", "\"\x01\"", std::nullopt},
        OutlineCase{"second_value", "[1] 2", std::nullopt},
        OutlineCase{"nul_after_value", std::string("[1]\0", 4), std::nullopt},
        OutlineCase{"utf8_of_every_length", "[\"\x7f \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"]", Kind::Array},
        OutlineCase{"not_utf8", "\"\xff\"", std::nullopt},
        OutlineCase{"not_utf8_in_a_key", "{\"\x80\":1}", std::nullopt},
        OutlineCase{"overlong_utf8", "[\"\xc0\xaf\"]", std::nullopt},
        OutlineCase{"utf8_surrogate", "[\"\xed\xa0\x80\"]", std::nullopt},
        OutlineCase{"utf8_beyond_unicode", "[\"\xf4\x90\x80\x80\"]", std::nullopt},
        OutlineCase{"utf8_cut_by_the_quote", "[\"\xe2\x82\"]", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Members come back as raw slices of the text: the key without its quotes but with escapes kept
// (b\" stays backslash-quote), and the value with its inner spacing but without the whitespace
// around it. An empty key is kept as a member.
TEST(JsonOutline, GivesEachMemberAsWritten) {
  const auto outline = outline_json(R"( { "a" : 1 , "b\"" :[2, {"c": 3}] ,"":"x" } )");
  ASSERT_TRUE(outline.has_value());
  ASSERT_EQ(outline->entries.size(), 3u);
  EXPECT_EQ(outline->entries[0].key, "a");
  EXPECT_EQ(outline->entries[0].value, "1");
  EXPECT_EQ(outline->entries[1].key, R"(b\")");
  EXPECT_EQ(outline->entries[1].value, R"([2, {"c": 3}])");
  EXPECT_EQ(outline->entries[2].key, "");
  EXPECT_EQ(outline->entries[2].value, R"("x")");

  // An array's elements are entries too, in order.
  const auto array = outline_json("[true, [], -1]");
  ASSERT_TRUE(array.has_value());
  ASSERT_EQ(array->entries.size(), 3u);
  EXPECT_EQ(array->entries[2].value, "-1");
}

// Only the JSON number grammar is checked, with no range limit, so 1e39 and 1E-400 pass. A plus
// sign, a leading zero, a bare point, hex, NaN and any surrounding space all fail.
TEST(JsonOutline, NumbersAreTheGrammarsOnly) {
  for (const auto* number : {"0", "-0", "12.5", "1e39", "1E-400", "-3.0e+2"}) EXPECT_TRUE(is_json_number(number)) << number;
  for (const auto* other : {"", "+1", "01", ".5", "1.", "0x10", "1e", "NaN", "Infinity", " 1", "1 "})
    EXPECT_FALSE(is_json_number(other)) << other;
}

}  // namespace
}  // namespace tavik

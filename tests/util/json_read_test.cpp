/*
 * Tests json_depth_fault, which finds the first opening bracket past a nesting limit and reports
 * its line and column, and read_json. read_json gives the same message for deep nesting, refuses
 * NUL bytes, and reports syntax errors in the same "parse error at line L, column C" form.
 */
#include "util/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik {
namespace {

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct DepthCase {
  const char* name;
  std::string text;
  std::optional<std::string> fault;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class JsonDepth : public ::testing::TestWithParam<DepthCase> {};

// Every case uses a limit of 3 levels.
TEST_P(JsonDepth, FindsTheFirstBracketBeyondTheLimit) {
  EXPECT_EQ(json_depth_fault(GetParam().text, 3), GetParam().fault);
}

// In one_past, the fourth opening bracket is the "[" at column 12, so that is where the fault is
// reported. Brackets inside strings, and after an escaped quote, do not count. In stray_closers,
// depth never goes below zero, so the fault comes at the fourth "[" in column 8.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonDepth,
    ::testing::Values(
        DepthCase{"at_the_limit", R"({"a":[{"b":1}],"c":[[1]]})", std::nullopt},
        DepthCase{"one_past", R"({"a":[{"b":[1]}]})", "parse error at line 1, column 12: nesting deeper than 3 levels"},
        DepthCase{"brackets_in_strings", R"([["[[[{{{", "\"[[[", "\\"], {"k]]]": "x"}])", std::nullopt},
        DepthCase{"escaped_quote_keeps_the_string_open", R"([["\"[[["]])", std::nullopt},
        DepthCase{"position_on_a_later_line", "[\n [\n  [\n   [1]]]]", "parse error at line 4, column 4: nesting deeper than 3 levels"},
        // Closing brackets do not go below zero, so stray ones cannot buy depth.
        DepthCase{"stray_closers", "]]]][[[[", "parse error at line 1, column 8: nesting deeper than 3 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadJson, RefusesDeepNestingAndReportsSyntaxLikeTheReader) {
  // The prefix {"userSession": is 15 characters and its brace is level 1. The k-th "[" sits at
  // column 15 + k and level k + 1, so level 129 is reached at column 143.
  auto deep = read_json(R"({"userSession":)" + nested_arrays(100'000) + "}");
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "parse error at line 1, column 143: nesting deeper than 128 levels");

  // Exactly kMaxJsonDepth levels are still accepted.
  auto within = read_json(nested_arrays(kMaxJsonDepth));
  ASSERT_TRUE(within.ok()) << within.error();
  EXPECT_EQ(Json(*within), *within);  // copying and comparing recurse: within bounds they work

  // The library's reader would stop at the NUL and accept what precedes it.
  auto nul = read_json(std::string("{}\n\0", 4));
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error(), "parse error at line 2, column 1: unexpected NUL byte");

  auto broken = read_json("{\"a\": }");
  ASSERT_FALSE(broken.ok());
  // Only the prefix is checked, because the rest of the syntax message comes from the library's
  // reader.
  EXPECT_EQ(broken.error().rfind("parse error at line 1, column 7: syntax error while parsing value", 0), 0u)
      << broken.error();
}

}  // namespace
}  // namespace tavik

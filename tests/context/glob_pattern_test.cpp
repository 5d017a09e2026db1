/*
 * Checks GlobPattern on whole window labels. Matching is case-sensitive and must cover the entire
 * text. "*" spans any run of characters, including none, and "?" matches exactly one character.
 * Brackets form a class with ranges and "!" negation, and a backslash makes the next character
 * literal. Malformed patterns must fail to parse, with the pattern quoted in the error.
 */
#include <gtest/gtest.h>

#include "context/glob_pattern.h"

namespace tavik::context {
namespace {

TEST(GlobPatternTest, Matching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"*", "main", true},
      {"*", "", true},
      {"main", "main", true},
      {"main", "auth", false},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "", false},
      {"main-*", "main-1", true},
      {"main-*", "main-", true},
      {"main-*", "main", false},
      {"*-view", "auth-view", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"**", "x", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"win[0-9]", "win7", true},
      {"win[0-9]", "winx", false},
      {"win[!0-9]", "winx", true},
      {"win[!0-9]", "win7", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
  };
  for (const auto& c : cases) {
    const auto glob = GlobPattern::parse(c.pattern);
    ASSERT_TRUE(glob) << c.pattern << ": " << glob.error();
    EXPECT_EQ(glob->matches(c.text), c.matches) << c.pattern << " vs \"" << c.text << "\"";
  }
}

TEST(GlobPatternTest, RejectsMalformedPatterns) {
  // Rejected: an unclosed class, a trailing backslash, a reversed range and a negated class with
  // no end.
  for (const char* pattern : {"[main", "main\\", "[z-a]", "[!"}) {
    const auto glob = GlobPattern::parse(pattern);
    ASSERT_FALSE(glob) << pattern;
    EXPECT_NE(glob.error().find(pattern), std::string::npos) << glob.error();
  }
}

}  // namespace
}  // namespace tavik::context

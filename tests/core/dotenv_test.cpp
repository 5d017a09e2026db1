/*
 * Tests the .env parser on a table of texts, and the loader that finds the nearest .env in a
 * directory or its parents and sets its entries in the process environment. Parsing keeps the
 * entries before the first bad line and reports an error for that line. Loading returns how many
 * entries it set and leaves variables that are already set untouched. EnvLoadTest clears its three
 * variable names around each test and works in a temporary directory tree.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "env/dotenv.h"
#include "support/fake_shell.h"

namespace tavik::env {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct ParseCase {
  const char* name;
  const char* text;
  Entries expected;
  bool has_error;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class EnvParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EnvParseTest, ParsesUpToTheFirstBadLine) {
  const auto& c = GetParam();
  // Each case lists only the entries that come before its first bad line.
  const auto parsed = parse_env_text(c.text);
  EXPECT_EQ(parsed.entries, c.expected);
  EXPECT_EQ(parsed.error.has_value(), c.has_error) << parsed.error.value_or("");
}

// A # starts a comment at line start, or after an unquoted value only when whitespace precedes it.
// Single quotes are literal, double quotes take escapes and may span lines, and text after a
// closing quote stops parsing.
INSTANTIATE_TEST_SUITE_P(
    Lines, EnvParseTest,
    ::testing::Values(
        ParseCase{"plain", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}, false},
        ParseCase{"comments_and_blanks", "# top\n\n  # indented\nA=1 # trailing\nB=x#not-a-comment\n",
                  {{"A", "1"}, {"B", "x#not-a-comment"}}, false},
        ParseCase{"export_prefix", "export A=1\nexport\tB = 2\n", {{"A", "1"}, {"B", "2"}}, false},
        ParseCase{"single_quotes_literal", "A='x \\n $Y # z'\n", {{"A", "x \\n $Y # z"}}, false},
        ParseCase{"double_quote_escapes", "A=\"line\\nnext \\\"q\\\" \\\\\" # c\n",
                  {{"A", "line\nnext \"q\" \\"}}, false},
        ParseCase{"quoted_spans_lines", "A=\"one\ntwo\"\nB=3\n", {{"A", "one\ntwo"}, {"B", "3"}}, false},
        ParseCase{"empty_and_crlf", "A=\r\nB=2\r\n", {{"A", ""}, {"B", "2"}}, false},
        ParseCase{"whitespace_trimmed", "  A  =   padded value   \n", {{"A", "padded value"}}, false},
        ParseCase{"byte_order_mark", "\xEF\xBB\xBF" "A=1\n", {{"A", "1"}}, false},
        ParseCase{"no_equals_stops", "A=1\nNOT A LINE\nB=2\n", {{"A", "1"}}, true},
        ParseCase{"bad_name_stops", "A=1\n1X=2\nB=3\n", {{"A", "1"}}, true},
        ParseCase{"unclosed_quote_stops", "A=1\nB='open\nC=3\n", {{"A", "1"}}, true},
        ParseCase{"text_after_quote_stops", "A=1\nB=\"x\" y\nC=3\n", {{"A", "1"}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A directory tree under a temp root with the working directory moved into it for the
// test, and the test's variables cleared again afterwards.
class EnvLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing before the test as well keeps a value from the outer environment or an earlier test
    // from hiding the result.
    for (const char* name : kNames) ::unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : kNames) ::unsetenv(name);
  }
  static std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable reads as a marker, so it differs from an empty value.
    return v ? v : "<unset>";
  }

  static constexpr const char* kNames[] = {"TAVIK_T_A", "TAVIK_T_B", "TAVIK_T_C"};
  const testing::TempDirectory temp_{"tavik-env"};
  const std::filesystem::path root_ = temp_.path();
};

TEST_F(EnvLoadTest, MissingFileChangesNothing) {
  std::filesystem::create_directories(root_ / "x");
  // The search climbs past the temp root, so a .env in any of its parents would be found; the test
  // skips in that case.
  if (find_env_file(root_ / "x")) GTEST_SKIP() << "a .env file exists above the temp directory";
  EXPECT_EQ(load_env_file_from(root_ / "x"), 0u);
  EXPECT_EQ(env("TAVIK_T_A"), "<unset>");
}

TEST_F(EnvLoadTest, NearestParentFileIsLoaded) {
  testing::write_file(root_ / ".env", "TAVIK_T_A=outer\n");
  testing::write_file(root_ / "a" / ".env", "TAVIK_T_A=inner\nTAVIK_T_B=b\n");
  std::filesystem::create_directories(root_ / "a" / "b" / "c");
  // The nearest file is returned, and the outer file is not merged in, so A comes out as inner.
  EXPECT_EQ(find_env_file(root_ / "a" / "b" / "c"), root_ / "a" / ".env");
  EXPECT_EQ(load_env_file_from(root_ / "a" / "b" / "c"), 2u);
  EXPECT_EQ(env("TAVIK_T_A"), "inner");
  EXPECT_EQ(env("TAVIK_T_B"), "b");
}

TEST_F(EnvLoadTest, ExistingVariableKeepsItsValue) {
  ::setenv("TAVIK_T_A", "from-env", 1);
  testing::write_file(root_ / ".env", "TAVIK_T_A=from-file\nTAVIK_T_B=b\n");
  // The return count is not checked here; only the values matter.
  load_env_file_from(root_);
  EXPECT_EQ(env("TAVIK_T_A"), "from-env");
  EXPECT_EQ(env("TAVIK_T_B"), "b");
}

TEST_F(EnvLoadTest, BadLineStopsLoadingButKeepsEarlierLines) {
  // An empty name makes the second line bad, so only the first entry is set and the count is 1.
  testing::write_file(root_ / ".env", "TAVIK_T_A=1\n=oops\nTAVIK_T_B=2\n");
  EXPECT_EQ(load_env_file_from(root_), 1u);
  EXPECT_EQ(env("TAVIK_T_A"), "1");
  EXPECT_EQ(env("TAVIK_T_B"), "<unset>");
}

TEST_F(EnvLoadTest, DirectoryNamedEnvIsSkipped) {
  // A directory named .env is passed over, and the search continues upward.
  std::filesystem::create_directories(root_ / "a" / ".env");
  testing::write_file(root_ / ".env", "TAVIK_T_C=3\n");
  EXPECT_EQ(find_env_file(root_ / "a"), root_ / ".env");
}

TEST_F(EnvLoadTest, WorkingDirectoryIsTheStart) {
  testing::write_file(root_ / ".env", "TAVIK_T_C=cwd\n");
  const auto previous = std::filesystem::current_path();
  // load_env_file starts its search from the current directory, which is restored before the
  // check.
  std::filesystem::current_path(root_);
  load_env_file();
  std::filesystem::current_path(previous);
  EXPECT_EQ(env("TAVIK_T_C"), "cwd");
}

}  // namespace
}  // namespace tavik::env

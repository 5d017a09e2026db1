/*
 * Tests the opener plugin through the shared test shell: open_url is allowed only for addresses
 * that match the opener's scope patterns, passes the chosen application and the launcher's errors
 * through, and answers bad arguments and unsupported commands with fixed messages. Each plugin is
 * built with a launcher lambda that records calls instead of starting programs, so a test can
 * check both the answer and whether anything was launched. glob_match is tested on its own at the
 * end.
 */
#include "platform/linux/plugins/opener_plugin.h"

#include <gtest/gtest.h>

#include "plugin_shell.h"
#include "platform/linux/plugins/url_scope.h"
#include "support/case_name.h"

namespace tavik::plugins {
namespace {

using testing::PluginShell;
using tavik::testing::identifier_text;

struct ScopeCase {
  const char* url;
  bool allowed;
};

// Lets GoogleTest print a failing case as its url instead of raw bytes.
void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.url; }

class OpenerScopeTest : public ::testing::TestWithParam<ScopeCase> {
 protected:
  PluginShell shell_;
  std::vector<std::string> launched_;
  // The launcher records each url it is asked to open and reports success; the second argument,
  // the chosen application, is ignored here.
  std::unique_ptr<platform::Plugin> plugin_ = make_opener_plugin_instance(
      [this](const std::string& url, const std::optional<std::string>&) -> Result<void> {
        launched_.push_back(url);
        return {};
      });
};

// An allowed address answers null and launches exactly that url once; a refused one answers the
// fixed refusal text and launches nothing.
TEST_P(OpenerScopeTest, OpensOnlyAddressesInsideTheScope) {
  const auto& c = GetParam();
  auto answer = testing::call(*plugin_, shell_, "open_url", Json{{"url", c.url}});
  if (c.allowed) {
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, Json(nullptr));
    EXPECT_EQ(launched_, std::vector<std::string>{c.url});
  } else {
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), std::string("Not allowed to open url ") + c.url);
    EXPECT_TRUE(launched_.empty());
  }
}

// The refused cases show that matching is exact and case-sensitive: an uppercase scheme, a leading
// space or a single slash after the scheme all fail the patterns. The index prefix keeps every
// test name distinct.
INSTANTIATE_TEST_SUITE_P(
    Urls, OpenerScopeTest,
    ::testing::Values(ScopeCase{"https://example.com/path?q=1#top", true}, ScopeCase{"http://localhost:8080/", true},
                      ScopeCase{"mailto:support@example.com", true}, ScopeCase{"tel:+441234567", true},
                      ScopeCase{"https://", true},  // the pattern's '*' also matches nothing
                      ScopeCase{"file:///etc/passwd", false}, ScopeCase{"javascript:alert(1)", false},
                      ScopeCase{"ftp://example.com/", false}, ScopeCase{"https:/example.com", false},
                      ScopeCase{"HTTPS://EXAMPLE.COM", false}, ScopeCase{" https://example.com", false},
                      ScopeCase{"/usr/bin/xterm", false}, ScopeCase{"", false}),
    [](const auto& info) { return std::to_string(info.index) + "_" + identifier_text(info.param.url); });

// With no permission table there is no scope to match, so even an https address gets the same
// refusal as an out-of-scope one.
TEST(OpenerPlugin, RefusesEverythingWithoutAPermissionTable) {
  PluginShell shell;
  shell.fake.context.permissions = nullptr;
  bool launched = false;
  auto plugin = make_opener_plugin_instance([&](const std::string&, const std::optional<std::string>&) -> Result<void> {
    launched = true;
    return {};
  });
  auto answer = testing::call(*plugin, shell, "open_url", Json{{"url", "https://example.com"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Not allowed to open url https://example.com");
  EXPECT_FALSE(launched);
}

// The with argument reaches the launcher unchanged, and the launcher's error becomes the answer
// word for word.
TEST(OpenerPlugin, PassesTheChosenApplicationAndReportsLaunchFailures) {
  PluginShell shell;
  std::optional<std::string> chosen;
  auto plugin = make_opener_plugin_instance([&](const std::string& url, const std::optional<std::string>& with) -> Result<void> {
    chosen = with;
    return make_error("Failed to open url " + url + ": no handler");
  });
  auto answer = testing::call(*plugin, shell, "open_url", Json{{"url", "https://example.com"}, {"with", "firefox"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Failed to open url https://example.com: no handler");
  EXPECT_EQ(chosen, "firefox");
}

// Arguments are checked before the launcher is reached, so any launch fails the test.
TEST(OpenerPlugin, AnswersArgumentErrorsAndUnusedCommands) {
  PluginShell shell;
  auto plugin = make_opener_plugin_instance([](const std::string&, const std::optional<std::string>&) -> Result<void> {
    ADD_FAILURE() << "nothing should be launched";
    return {};
  });
  struct Case {
    const char* command;
    std::variant<Json, platform::Bytes> args;
    const char* error;
  };
  const Case cases[] = {
      {"open_url", Json::object(), "invalid args `url` for command `open_url`: command open_url missing required key url"},
      {"open_url", Json{{"url", 5}}, "invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string"},
      {"open_url", Json{{"url", "https://a.b"}, {"with", true}},
       "invalid args `with` for command `open_url`: invalid type: boolean `true`, expected a string"},
      {"open_url", platform::Bytes{1, 2}, "invalid args for command `open_url`: expected a JSON object of arguments, found raw bytes"},
      {"reveal_item_in_dir", Json{{"path", "/etc"}}, "Revealing files is not available in this application"},
      {"open_path", Json{{"path", "/etc"}}, "Command plugin:opener|open_path not found"},
  };
  for (const auto& c : cases) {
    auto answer = testing::call(*plugin, shell, c.command, c.args);
    ASSERT_FALSE(answer) << c.command;
    EXPECT_EQ(answer.error(), c.error);
  }
}

// '*' matches any run of characters including none, '?' matches exactly one, and the whole text
// must match: "a*b" fails on "a-b-c" because of the trailing "-c".
TEST(GlobMatch, StarsAndQuestionMarks) {
  EXPECT_TRUE(glob_match("*", ""));
  EXPECT_TRUE(glob_match("a*b*c", "a-b--c"));
  EXPECT_TRUE(glob_match("a?c", "abc"));
  EXPECT_FALSE(glob_match("a?c", "ac"));
  EXPECT_FALSE(glob_match("a*b", "a-b-c"));
  EXPECT_TRUE(glob_match("main", "main"));
  EXPECT_FALSE(glob_match("main", "auth"));
}

}  // namespace
}  // namespace tavik::plugins

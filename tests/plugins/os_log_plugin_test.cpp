/*
 * Tests the OS-information plugin, the locale and version readers behind it, the line logger, and
 * the log plugin that carries page log records. The plugins are driven through the shared test
 * shell with call, while the plain helpers get fixed inputs: a made-up environment lookup,
 * os-release text and a fixed calendar time. The log plugin tests read back what reached the fake
 * shell's logger.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "plugin_shell.h"
#include "platform/linux/plugins/log_plugin.h"
#include "platform/linux/plugins/logger.h"
#include "platform/linux/plugins/os_info.h"

namespace tavik::plugins {
namespace {

using testing::PluginShell;

TEST(OsPlugin, AnswersEachGrantedCommandAndRefusesTheHostName) {
  PluginShell shell;
  // The facts are passed in, so the answers below are fixed; platform, family, os_type and
  // exe_extension are not taken from OsFacts.
  auto plugin = make_os_plugin_instance(OsFacts{"x86_64", "12", "en-GB"});
  const std::map<std::string, Json> expected = {
      {"platform", "linux"}, {"arch", "x86_64"}, {"family", "unix"}, {"os_type", "linux"},
      {"version", "12"},     {"locale", "en-GB"}, {"exe_extension", ""}};
  for (const auto& [command, value] : expected) {
    auto answer = testing::call(*plugin, shell, command, Json::object());
    ASSERT_TRUE(answer) << command << ": " << answer.error();
    EXPECT_EQ(*answer, value) << command;
  }
  // hostname is answered with a refusal, not the machine's name.
  auto hostname = testing::call(*plugin, shell, "hostname", Json::object());
  ASSERT_FALSE(hostname);
  EXPECT_EQ(hostname.error(), "The host name is not available");

  // A missing locale is answered as JSON null, not as an error.
  auto no_locale = make_os_plugin_instance(OsFacts{"aarch64", "6.1.0", std::nullopt});
  EXPECT_EQ(*testing::call(*no_locale, shell, "locale", Json::object()), Json(nullptr));
}

// Reads the real machine, so only that the fields are non-empty is checked.
TEST(OsPlugin, RealFactsAreFilledIn) {
  const OsFacts facts = collect_os_facts();
  EXPECT_FALSE(facts.arch.empty());
  EXPECT_FALSE(facts.version.empty());
}

TEST(OsPlugin, LocaleFromTheEnvironment) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> locale;
  };
  // The cases show the order LC_ALL, then LC_MESSAGES, then LANG, with an empty LC_ALL skipped;
  // the codeset and @modifier are dropped and the underscore becomes a hyphen, so de_DE.UTF-8@euro
  // gives de-DE, while C and POSIX give no locale.
  const Case cases[] = {
      {{{"LANG", "en_GB.UTF-8"}}, "en-GB"},
      {{{"LANG", "de_DE.UTF-8@euro"}}, "de-DE"},
      {{{"LANG", "fr"}}, "fr"},
      {{{"LC_ALL", "pt_BR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "pt-BR"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "sv_SE"}, {"LANG", "en_US"}}, "sv-SE"},
      {{{"LANG", "C.UTF-8"}}, std::nullopt},
      {{{"LC_ALL", "POSIX"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Looks the name up in the case's map and answers nullopt when it is absent.
    auto env = [&](std::string_view name) -> std::optional<std::string> {
      auto it = c.env.find(std::string(name));
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    // std::map is sorted, so the label is the first key's value: for the LC_ALL and LANG case that
    // is LANG's en_US.UTF-8.
    EXPECT_EQ(locale_from_environment(env), c.locale) << (c.env.empty() ? "" : c.env.begin()->second);
  }
}

TEST(OsPlugin, VersionFromOsRelease) {
  // VERSION_ID is read whether quoted or bare; without it there is no version.
  EXPECT_EQ(os_release_version("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n"), "12");
  EXPECT_EQ(os_release_version("VERSION_ID=22.04"), "22.04");
  EXPECT_EQ(os_release_version("NAME=Arch\nID=arch\n"), std::nullopt);
}

TEST(Logger, WritesTimestampTargetAndLevel) {
  std::tm at{};
  // tm_year counts from 1900 and tm_mon from zero, so 11 prints as month 12.
  at.tm_year = 2026 - 1900;
  at.tm_mon = 11;
  at.tm_mday = 16;
  at.tm_hour = 9;
  at.tm_min = 5;
  at.tm_sec = 7;
  EXPECT_EQ(format_log_line(at, platform::LogLevel::Info, "tavik_desktop_lib::windows::windows", "Opening main window"),
            "[2026-12-16][09:05:07][tavik_desktop_lib::windows::windows][INFO] Opening main window");
  // An empty message still leaves the space after the level tag.
  EXPECT_EQ(format_log_line(at, platform::LogLevel::Warn, "t", ""), "[2026-12-16][09:05:07][t][WARN] ");
}

// 4 threads times 200 lines gives 800; a torn or merged line would lose the marker text or change
// the count.
TEST(Logger, KeepsLinesWholeAcrossThreads) {
  std::ostringstream out;
  auto logger = make_stream_logger(out);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) logger->log(platform::LogLevel::Debug, "target", "line from thread " + std::to_string(t));
    });
  for (auto& thread : threads) thread.join();
  std::istringstream lines(out.str());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_NE(line.find("][target][DEBUG] line from thread "), std::string::npos) << line;
  }
  EXPECT_EQ(count, 800);
}

TEST(LogPlugin, WritesThePageLineUnderAWebviewTarget) {
  PluginShell shell;
  auto plugin = make_log_plugin_instance();
  // Level 5 maps to Error and 1 to Trace; the location is added to the target and each key/value
  // pair to the message, as the checks below show.
  ASSERT_TRUE(testing::call(*plugin, shell, "log",
                            Json{{"level", 5}, {"message", "boom"}, {"location", "App.tsx"}, {"keyValues", {{"code", "7"}}}}));
  ASSERT_TRUE(testing::call(*plugin, shell, "log", Json{{"level", 1}, {"message", "tick"}}));
  const auto lines = shell.fake.logger.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, platform::LogLevel::Error);
  EXPECT_EQ(lines[0].target, "webview:App.tsx");
  EXPECT_EQ(lines[0].message, "boom code=7");
  EXPECT_EQ(lines[1].level, platform::LogLevel::Trace);
  EXPECT_EQ(lines[1].target, "webview");
}

// Each record fails validation, so nothing may reach the logger: level must be an integer from 1
// to 5, and an optional line must be an integer.
TEST(LogPlugin, RejectsBadRecordsWithoutLogging) {
  PluginShell shell;
  auto plugin = make_log_plugin_instance();
  const std::pair<Json, std::string> cases[] = {
      {Json{{"message", "m"}}, "invalid args `level` for command `log`: command log missing required key level"},
      {Json{{"level", 0}, {"message", "m"}},
       "invalid args `level` for command `log`: invalid type: integer `0`, expected a log level from 1 (trace) to 5 (error)"},
      {Json{{"level", "info"}, {"message", "m"}},
       "invalid args `level` for command `log`: invalid type: string \"info\", expected a log level from 1 (trace) to 5 (error)"},
      {Json{{"level", 3}}, "invalid args `message` for command `log`: command log missing required key message"},
      {Json{{"level", 3}, {"message", "m"}, {"line", "x"}},
       "invalid args `line` for command `log`: invalid type: string \"x\", expected an integer"},
  };
  for (const auto& [args, error] : cases) {
    auto answer = testing::call(*plugin, shell, "log", args);
    ASSERT_FALSE(answer) << args.dump();
    EXPECT_EQ(answer.error(), error);
  }
  EXPECT_TRUE(shell.fake.logger.lines().empty());
}

}  // namespace
}  // namespace tavik::plugins

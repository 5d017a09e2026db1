/*
 * Tests the main and auth window openers, close_window, the start-window choice and the setup hook
 * against a FakeShell. The assertions cover which windows are built, closed, shown and focused,
 * what goes to stdout, stderr and the log, and the exit status passed to the end-of-process
 * callback. A WindowSwitchLock is passed to every opener call; one test checks that it keeps
 * concurrent openers to a single build. Failure cases check that a failing step returns its
 * message and that the windows listed afterwards match each case's expected set.
 */
#include <gtest/gtest.h>

#include <thread>

#include "lib/serial_queue.h"
#include "lib/setup.h"
#include "support/fake_shell.h"
#include "windows/auth_window.h"
#include "windows/windows.h"

namespace tavik::windows {
namespace {

using tavik::testing::FakeShell;

// Log targets expected on each line; the main opener logs under the windows target, the auth
// opener under the auth commands target.
constexpr std::string_view kMainTarget = "tavik_desktop_lib::windows::windows";
constexpr std::string_view kAuthTarget = "tavik_desktop_lib::auth::commands";

// Each test gets a fresh FakeShell and WindowSwitchLock, so no windows, logs or failure flags
// carry over between tests.
class WindowsTest : public ::testing::Test {
 protected:
  // Flattens the logger to "target: message" strings and also fails the test if any line is logged
  // at a level other than Info.
  std::vector<std::string> log_lines() const {
    std::vector<std::string> out;
    for (const auto& line : shell.logger.lines()) {
      EXPECT_EQ(line.level, platform::LogLevel::Info);
      out.push_back(line.target + ": " + line.message);
    }
    return out;
  }
  platform::ShellHandle& app() { return *shell.handle(); }

  FakeShell shell;
  WindowSwitchLock lock;
};

// Only "auth" exists at first, so the opener finds no main window (printed as None), builds
// exactly one "main" and then closes "auth", which receives no call other than close.
TEST_F(WindowsTest, MainIsCreatedThenAuthClosed) {
  auto auth = shell.add_window("auth");
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(open_main_window(app(), lock).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "main_window: None\n");
  EXPECT_EQ(shell.built_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(auth->calls(), std::vector<std::string>{"close"});
  // The new window is shown and focused by the shell as its entry says, not by the opener.
  EXPECT_TRUE(shell.window("main")->calls().empty());
  EXPECT_EQ(log_lines(), (std::vector<std::string>{std::string(kMainTarget) + ": Opening main window",
                                                   std::string(kMainTarget) + ": Creating new main window"}));
}

// The hide call is recorded first, so the expected calls show the opener adding show then
// set_focus on the found window without building another.
TEST_F(WindowsTest, ExistingHiddenMainIsShownAndFocused) {
  auto main = shell.add_window("main");
  ASSERT_TRUE(main->hide().ok());
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(open_main_window(app(), lock).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "main_window: Some(Window { label: \"main\" })\n");
  EXPECT_TRUE(shell.built_labels().empty());
  EXPECT_EQ(main->calls(), (std::vector<std::string>{"hide", "show", "set_focus"}));
  EXPECT_TRUE(main->state().visible);
  EXPECT_EQ(log_lines().back(), std::string(kMainTarget) + ": Main window already exists, showing it");
}

// The auth opener writes nothing to stdout. The second call runs with only "auth" present, so it
// finds the window and has no other window to close.
TEST_F(WindowsTest, AuthOpenerPrintsNothingAndClosesMain) {
  shell.add_window("main");
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(open_auth_window(app(), lock).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(shell.window_labels(), std::vector<std::string>{"auth"});
  EXPECT_EQ(log_lines(), (std::vector<std::string>{std::string(kAuthTarget) + ": Opening auth window",
                                                   std::string(kAuthTarget) + ": Creating new auth window"}));
  ASSERT_TRUE(open_auth_window(app(), lock).ok());  // no other window: no failure
  EXPECT_EQ(log_lines().back(), std::string(kAuthTarget) + ": Auth window already exists, showing it");
}

// main_opener picks which opener runs; arrange sets up windows and failure flags on the shell;
// windows_after is the list of labels expected once the call has failed.
struct OpenerFailure {
  const char* name;
  bool main_opener;
  std::function<void(FakeShell&)> arrange;
  std::string error;
  std::vector<std::string> windows_after;
};

void PrintTo(const OpenerFailure& c, std::ostream* os) { *os << c.name; }

class OpenerFailureTest : public WindowsTest, public ::testing::WithParamInterface<OpenerFailure> {};

// The error text must match exactly, and the window list shows how far the opener got: a failed
// build leaves the other window open, and a failed close leaves both windows.
TEST_P(OpenerFailureTest, FailureStopsBeforeTheOtherWindowCloses) {
  const auto& c = GetParam();
  c.arrange(shell);
  ::testing::internal::CaptureStdout();
  const auto r = c.main_opener ? open_main_window(app(), lock) : open_auth_window(app(), lock);
  ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), c.error);
  EXPECT_EQ(shell.window_labels(), c.windows_after);
}

// main_no_entry empties the configured window list, so there is nothing to build main from; it
// reports the same message as a builder failure and leaves no windows.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenerFailureTest,
    ::testing::Values(
        OpenerFailure{"main_builder", true, [](FakeShell& s) { s.add_window("auth"); s.fail_make_builder = true; },
                      "Failed to create main window", {"auth"}},
        OpenerFailure{"main_build", true, [](FakeShell& s) { s.add_window("auth"); s.fail_build = true; },
                      "Failed to build main window", {"auth"}},
        OpenerFailure{"main_no_entry", true, [](FakeShell& s) { s.context.config.app.windows.clear(); },
                      "Failed to create main window", {}},
        OpenerFailure{"main_show", true,
                      [](FakeShell& s) { s.add_window("auth"); s.add_window("main")->failures.show = "gone"; },
                      "Failed to show main window: gone", {"auth", "main"}},
        OpenerFailure{"main_focus", true,
                      [](FakeShell& s) { s.add_window("auth"); s.add_window("main")->failures.focus = "no focus"; },
                      "Failed to focus main window: no focus", {"auth", "main"}},
        OpenerFailure{"main_close_other", true, [](FakeShell& s) { s.add_window("auth")->failures.close = "busy"; },
                      "Failed to close window: busy", {"auth", "main"}},
        OpenerFailure{"auth_builder", false, [](FakeShell& s) { s.add_window("main"); s.fail_make_builder = true; },
                      "Failed to create auth window", {"main"}},
        OpenerFailure{"auth_build", false, [](FakeShell& s) { s.add_window("main"); s.fail_build = true; },
                      "Failed to build auth window", {"main"}},
        OpenerFailure{"auth_show", false,
                      [](FakeShell& s) { s.add_window("main"); s.add_window("auth")->failures.show = "gone"; },
                      "Failed to show auth window: gone", {"auth", "main"}},
        OpenerFailure{"auth_focus", false,
                      [](FakeShell& s) { s.add_window("auth")->failures.focus = "no focus"; },
                      "Failed to focus auth window: no focus", {"auth"}},
        OpenerFailure{"auth_close_other", false, [](FakeShell& s) { s.add_window("main")->failures.close = "busy"; },
                      "Failed to close window: busy", {"auth", "main"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An absent label, the empty one included, gives "Window not found"; a close that the window
// refuses gets the "Failed to close window: " prefix.
TEST_F(WindowsTest, CloseWindowCommand) {
  EXPECT_EQ(close_window(app(), lock, "main").error(), "Window not found");
  EXPECT_EQ(close_window(app(), lock, "").error(), "Window not found");
  shell.add_window("main");
  EXPECT_TRUE(close_window(app(), lock, "main").ok());
  EXPECT_TRUE(shell.window_labels().empty());
  shell.add_window("auth")->failures.close = "refused";
  EXPECT_EQ(close_window(app(), lock, "auth").error(), "Failed to close window: refused");
}

// Eight threads open main at once with one shared lock. Exactly one build, and never two builds
// running together, show that the existence check and the build are serialized.
TEST_F(WindowsTest, OverlappingOpenersNeverCreateTwoWindowsWithOneLabel) {
  std::vector<std::thread> threads;
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([this] { EXPECT_TRUE(open_main_window(app(), lock).ok()); });
  for (auto& t : threads) t.join();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(shell.built_labels(), std::vector<std::string>{"main"});
  EXPECT_EQ(shell.max_concurrent_builds(), 1);
}

// ---- start-up ----

const Json kValid = Json::parse(R"({"accessToken":"A-SECRET","expireAt":1,"idToken":"I-SECRET","refreshToken":"R-SECRET","username":"u@x","userId":"42","workspaceId":3})");

// record is stored under "userSession" before the start; absent means nothing is stored. window is
// the single label expected to be built.
struct StartCase {
  const char* name;
  std::optional<Json> record;
  std::string window;
  int session_lines;  // how many times "Session " is printed
  std::string err = "";
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartWindowTest : public WindowsTest, public ::testing::WithParamInterface<StartCase> {};

// ended counts calls to the end-of-process callback, which none of these cases may trigger.
TEST_P(StartWindowTest, ChoosesTheFirstWindow) {
  const auto& c = GetParam();
  if (c.record) shell.session_store->set("userSession", *c.record);
  int ended = 0;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  choose_start_window(app(), lock, [&](int) { ++ended; });
  const auto out = ::testing::internal::GetCapturedStdout();
  const auto err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(shell.built_labels(), std::vector<std::string>{c.window});
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(err, c.err);
  std::size_t count = 0;
  // Restarting the search at at + 1 counts each "Session Session {" once, so the count equals the
  // number of session prints.
  for (auto at = out.find("Session Session {"); at != std::string::npos; at = out.find("Session Session {", at + 1)) ++count;
  EXPECT_EQ(count, static_cast<std::size_t>(c.session_lines)) << out;
  // Every token in kValid contains "SECRET", so any token value printed on stdout fails this
  // check.
  EXPECT_EQ(out.find("SECRET"), std::string::npos);
  if (c.window == "main") {
    EXPECT_NE(out.find("main_window: None\n"), std::string::npos);
  }
}

// An empty userId is still printed twice but leads to auth, while a JSON string that is not an
// object gives a parse error on stderr and no session print.
INSTANTIATE_TEST_SUITE_P(
    Records, StartWindowTest,
    ::testing::Values(StartCase{"no_record", std::nullopt, "auth", 0}, StartCase{"valid", kValid, "main", 2},
                      StartCase{"empty_user", [] { auto j = kValid; j["userId"] = ""; return j; }(), "auth", 2},
                      StartCase{"undecodable", Json("text"), "auth", 0, "Failed to parse session!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// With every build failing no window exists, so after the setup message the callback is called
// once with status 101.
TEST_F(WindowsTest, StartupWithNoWindowEndsTheProcess) {
  shell.fail_build = true;
  std::vector<int> statuses;
  ::testing::internal::CaptureStderr();
  choose_start_window(app(), lock, [&](int status) { statuses.push_back(status); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed in setup: Failed to build auth window\n");
  EXPECT_EQ(statuses, std::vector<int>{101});
}

// No stored session means auth is opened. Closing the existing main fails, but a window is left,
// so the error is printed and the process is not ended.
TEST_F(WindowsTest, StartupFailureThatLeavesAWindowKeepsRunning) {
  shell.add_window("main")->failures.close = "busy";
  std::vector<int> statuses;
  ::testing::internal::CaptureStderr();
  choose_start_window(app(), lock, [&](int status) { statuses.push_back(status); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed in setup: Failed to close window: busy\n");
  EXPECT_TRUE(statuses.empty());
}

// The hook runs on a SerialQueue; wait_idle lets the queued work finish before the checks.
// on_build records whether the settings file already existed when the window was built.
TEST_F(WindowsTest, SetupHookEnsuresSettingsBeforeOpeningTheFirstWindow) {
  auto queue = std::make_shared<SerialQueue>();
  auto switch_lock = std::make_shared<WindowSwitchLock>();
  // The window's page reads the settings as soon as the window exists.
  std::atomic<bool> file_existed_at_build{false};
  shell.on_build = [&](const std::string&) { file_existed_at_build = std::filesystem::exists(shell.settings_file()); };
  std::atomic<int> ended{0};
  auto hook = make_setup_hook(queue, switch_lock, [&](platform::ShellHandle&, int) { ++ended; });
  hook(shell.handle());
  shell.wait_idle();
  EXPECT_TRUE(file_existed_at_build);
  EXPECT_EQ(shell.built_labels(), std::vector<std::string>{"auth"});
  EXPECT_EQ(ended, 0);
}

TEST_F(WindowsTest, SetupHookReportsSettingsFailureAndStillOpensAWindow) {
  // A settings step that returns an error is reported on stderr and start-up still goes on to
  // build the auth window.
  shell.fail_app_data_dir = true;
  auto hook = make_setup_hook(std::make_shared<SerialQueue>(), std::make_shared<WindowSwitchLock>(),
                              [](platform::ShellHandle&, int) {});
  ::testing::internal::CaptureStderr();
  hook(shell.handle());
  shell.wait_idle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to ensure settings file: Failed to get app data directory\n");
  EXPECT_EQ(shell.built_labels(), std::vector<std::string>{"auth"});
}

// A settings step that throws prints the exception text, builds no window and ends the process
// with 101, unlike the returned failure above.
TEST_F(WindowsTest, SetupHookEndsAStartUpWhoseSettingsCheckThrows) {
  shell.throw_from_app_data_dir = true;
  std::vector<int> statuses;
  auto hook = make_setup_hook(std::make_shared<SerialQueue>(), std::make_shared<WindowSwitchLock>(),
                              [&](platform::ShellHandle&, int status) { statuses.push_back(status); });
  ::testing::internal::CaptureStderr();
  hook(shell.handle());
  shell.wait_idle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to ensure settings file: the data directory vanished\n");
  EXPECT_EQ(statuses, std::vector<int>{101});
  EXPECT_TRUE(shell.built_labels().empty());
}

}  // namespace
}  // namespace tavik::windows

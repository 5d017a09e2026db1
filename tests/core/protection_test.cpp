/*
 * Tests update_content_protected, which protects or unprotects a window in steps and stores the
 * choice in the settings file. The window's content protection is set first, then the flag is
 * saved, then the taskbar, always-on-top and minimizable steps run. The failure cases show this
 * order: a missing file stops the command after content protection, and a failed taskbar step
 * still leaves true stored. The fixture gives each test an unprotected settings file and a
 * FakeShell window whose recorded calls and state are checked afterwards.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "settings/command.h"
#include "settings/traits.h"
#include "support/fake_shell.h"

namespace tavik::settings {
namespace {

using tavik::testing::FakeShell;
using tavik::testing::FakeWindow;
using tavik::testing::WindowFailures;

// Pretty form with contentProtected false; unprotecting must write back exactly these bytes, so
// the file is compared as text.
constexpr const char* kUnprotectedFile =
    "{\n  \"opacity\": 0.5,\n  \"contentProtected\": false,\n  \"blackholeStepsShows\": false\n}";

class ProtectionTest : public ::testing::Test {
 protected:
  // Every test starts unprotected, so a stored true can only come from the call under test.
  void SetUp() override {
    tavik::testing::write_file(shell.settings_file(), kUnprotectedFile);
    window = shell.add_window("main");
  }
  std::string stored() const { return tavik::testing::read_file(shell.settings_file()); }
  // Parses and dereferences, so it is only called while the settings file exists and parses.
  bool stored_flag() const { return parse_settings(stored())->contentProtected; }

  FakeShell shell;
  std::shared_ptr<FakeWindow> window;
};

TEST_F(ProtectionTest, ProtectsAndUnprotectsTheWindowAndStoresTheFlag) {
  auto r = update_content_protected(*shell.handle(), *window, true);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, Json(true));
  auto s = window->state();
  // Protection brings three more window changes with it: hidden from the taskbar, always on top,
  // and not minimizable.
  EXPECT_TRUE(s.content_protected && s.skip_taskbar && s.always_on_top && !s.minimizable);
  EXPECT_EQ(stored(), "{\n  \"opacity\": 0.5,\n  \"contentProtected\": true,\n  \"blackholeStepsShows\": false\n}");
  // The fake window records each setter by name in call order, so this pins the order of the
  // steps.
  EXPECT_EQ(window->calls(), (std::vector<std::string>{"set_content_protected", "set_skip_taskbar",
                                                       "set_always_on_top", "set_minimizable"}));

  // The second pass meets an already unprotected window and file, and must still answer true and
  // leave identical bytes.
  for (int i = 0; i < 2; ++i) {  // the same value twice answers the same
    r = update_content_protected(*shell.handle(), *window, false);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, Json(true));
    EXPECT_EQ(stored(), kUnprotectedFile);
  }
  s = window->state();
  EXPECT_TRUE(!s.content_protected && !s.skip_taskbar && !s.always_on_top && s.minimizable);
}

TEST_F(ProtectionTest, RefusedProtectionAnswersFalseAndChangesNothing) {
  // Makes the first step, content protection, fail with this message.
  window->failures.content_protected = "content protection is not supported";
  ::testing::internal::CaptureStderr();
  const auto r = update_content_protected(*shell.handle(), *window, true);
  // The refusal is only reported on standard error, wrapped with the window's message.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Failded to update content protected Error { message: \"content protection is not supported\" }\n");
  ASSERT_TRUE(r.ok());
  // A refused first step is an answer of false, not an error, and no later step or save runs.
  EXPECT_EQ(*r, Json(false));
  EXPECT_EQ(window->calls(), std::vector<std::string>{"set_content_protected"});
  EXPECT_EQ(stored(), kUnprotectedFile);
}

// One parameter case: which window step fails or whether the file is removed, the error text
// expected, and the window and stored flag afterwards.
struct LaterFailure {
  const char* name;
  WindowFailures failures;
  bool missing_file;
  std::string error;
  FakeWindow::State state_after;  // visible/focused not checked
  bool flag_stored;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const LaterFailure& c, std::ostream* os) { *os << c.name; }

class ProtectionFailureTest : public ProtectionTest, public ::testing::WithParamInterface<LaterFailure> {};

TEST_P(ProtectionFailureTest, LaterStepFailureKeepsEarlierSteps) {
  const auto& c = GetParam();
  window->failures = c.failures;
  if (c.missing_file) std::filesystem::remove(shell.settings_file());
  const auto r = update_content_protected(*shell.handle(), *window, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), c.error);
  const auto s = window->state();
  EXPECT_EQ(s.content_protected, c.state_after.content_protected);
  EXPECT_EQ(s.skip_taskbar, c.state_after.skip_taskbar);
  EXPECT_EQ(s.always_on_top, c.state_after.always_on_top);
  EXPECT_EQ(s.minimizable, c.state_after.minimizable);
  if (c.missing_file) {
    EXPECT_FALSE(std::filesystem::exists(shell.settings_file()));
  } else {
    EXPECT_EQ(stored_flag(), c.flag_stored);
  }
}

// The member pointer picks one optional failure field of WindowFailures; any text there makes that
// step fail, and the command answers its own message, not this text.
WindowFailures fail_at(std::optional<std::string> WindowFailures::*step) {
  WindowFailures failures;
  failures.*step = "x";
  return failures;
}

// Builds the expected values of the four checked fields; the others stay at their defaults and are
// not compared.
FakeWindow::State state(bool protect, bool taskbar, bool top, bool minimizable) {
  FakeWindow::State s;
  s.content_protected = protect;
  s.skip_taskbar = taskbar;
  s.always_on_top = top;
  s.minimizable = minimizable;
  return s;
}

// Trace of the always_on_top case: content protection and the taskbar step succeed, the flag is
// saved, and the failing step leaves always_on_top false and minimizable true, since that step
// never ran.
INSTANTIATE_TEST_SUITE_P(
    Steps, ProtectionFailureTest,
    ::testing::Values(
        LaterFailure{"settings_missing", {}, true, "Settings file does not exist", state(true, false, false, true), false},
        LaterFailure{"skip_taskbar", fail_at(&WindowFailures::skip_taskbar), false, "Failed to hide app from taskbar!!!",
                     state(true, false, false, true), true},
        LaterFailure{"always_on_top", fail_at(&WindowFailures::always_on_top), false, "Failed to set always on top from taskbar!!!",
                     state(true, true, false, true), true},
        LaterFailure{"minimizable", fail_at(&WindowFailures::minimizable), false, "Failed to toggle window minimizable!",
                     state(true, true, true, true), true}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard error through a pipe while it lives: gtest's own capture writes a file, which
// the file size limit below would cut short.
class StderrPipe {
 public:
  // If the pipe cannot be made, saved_ stays -1, so restore does nothing and finish reads nothing.
  StderrPipe() {
    if (::pipe(fds_) != 0) return;
    // Keeps the real standard error so that restore can put it back.
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(fds_[1], STDERR_FILENO);
  }
  ~StderrPipe() { restore(); }
  // Restoring first closes the pipe's write end, so the read loop sees end of file instead of
  // waiting for more.
  std::string finish() {
    restore();
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds_[0]);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    // Buffered stderr text must reach the pipe before the descriptor is switched back.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    ::close(fds_[1]);
    // Marks the restore as done, so the destructor after finish does nothing.
    saved_ = -1;
  }
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

TEST_F(ProtectionTest, FailedSaveAnswersTheWindowsOutcomeAndReportsTheSave) {
  StderrPipe err;
  // Given a value because Result is assigned inside the scope that holds the size limit.
  Result<Json> r = Json();
  {
    // Ten bytes is shorter than the pretty form, so the save fails; the inner scope ends the limit
    // before the file is read back.
    const tavik::testing::FileSizeLimit limit(10);
    r = update_content_protected(*shell.handle(), *window, true);
  }
  EXPECT_EQ(err.finish(), "Failed to write settings file: File too large (os error 27)\n");
  // The page's switch follows only a true, and the window is protected.
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, Json(true));
  const auto s = window->state();
  EXPECT_TRUE(s.content_protected && s.skip_taskbar && s.always_on_top && !s.minimizable);
  // The failed save leaves the previous file text in place.
  EXPECT_EQ(stored(), kUnprotectedFile);
}

}  // namespace
}  // namespace tavik::settings

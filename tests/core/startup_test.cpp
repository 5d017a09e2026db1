/*
 * Tests run_on_thread_with_stack and page_settings_from_environment. The first runs work on a new
 * thread with a chosen stack size. It reports Finished, Failed with the thrown message, or
 * NotStarted with the system error text. The second builds a JSON object from the page's
 * environment variables, holding only those that are set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "lib/page_globals.h"
#include "lib/stack_thread.h"

namespace tavik {
namespace {

TEST(StackThread, RunsTheWorkWithTheRequestedStack) {
  std::size_t stack_size = 0;
  // pthread_getattr_np reads the stack the running thread actually got, which may be larger than
  // requested.
  const auto outcome = run_on_thread_with_stack(0x800000, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack_size);
    pthread_attr_destroy(&attr);
  });
  EXPECT_EQ(outcome.kind, StackThreadOutcome::Kind::Finished);
  EXPECT_GE(stack_size, 0x800000u);
}

TEST(StackThread, ReportsAFailureOfTheWork) {
  const auto outcome = run_on_thread_with_stack(0x800000, [] { throw std::runtime_error("bad constant"); });
  EXPECT_EQ(outcome.kind, StackThreadOutcome::Kind::Failed);
  EXPECT_EQ(outcome.error, "bad constant");
}

TEST(StackThread, ReportsAThreadThatCannotStart) {
  // A one-byte stack is refused when the thread is created, so the work never runs.
  const auto outcome = run_on_thread_with_stack(1, [] {});
  EXPECT_EQ(outcome.kind, StackThreadOutcome::Kind::NotStarted);
  EXPECT_EQ(outcome.error, "Invalid argument (os error 22)");
}

TEST(PageGlobals, HoldsOnlyTheSetVariables) {
  // Clears the listed names first, so variables from the surrounding environment cannot enter the
  // result.
  for (const auto name : kPageSettingNames) ::unsetenv(std::string(name).c_str());
  EXPECT_EQ(page_settings_from_environment(), Json::object());
  ::setenv("MAIN_API_URL", "http://127.0.0.1:9", 1);
  ::setenv("SUPPORT_EMAIL", "help@example.test", 1);
  ::setenv("USER_POOL_ENDPOINT", "https://127.0.0.1:8", 1);
  ::setenv("SPEECH_KEY", "not-for-the-page", 1);
  // SPEECH_KEY is set but left out, since only the page's variables are read.
  EXPECT_EQ(page_settings_from_environment().dump(),
            R"({"MAIN_API_URL":"http://127.0.0.1:9","SUPPORT_EMAIL":"help@example.test",)"
            R"("USER_POOL_ENDPOINT":"https://127.0.0.1:8"})");
  for (const char* name : {"MAIN_API_URL", "SUPPORT_EMAIL", "USER_POOL_ENDPOINT", "SPEECH_KEY"})
    ::unsetenv(name);
}

}  // namespace
}  // namespace tavik

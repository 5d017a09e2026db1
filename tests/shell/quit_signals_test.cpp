// SIGINT and SIGTERM reach the program as a quit on its main loop, not as the default
// end of the process.

#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/linux/shell/quit_signals.h"

namespace tavik::shell {
namespace {

class QuitSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(QuitSignalsTest, TheSignalQuitsTheLoop) {
  int quits = 0;
  {
    const QuitSignals signals([&] { ++quits; });
    // A loop that never sees the signal stops waiting after a while, and the test fails.
    bool timed_out = false;
    const guint guard = g_timeout_add_seconds(20, [](gpointer flag) {
      *static_cast<bool*>(flag) = true;
      return G_SOURCE_REMOVE;
    }, &timed_out);
    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    while (quits == 0 && !timed_out) g_main_context_iteration(nullptr, TRUE);
    if (!timed_out) g_source_remove(guard);
    EXPECT_FALSE(timed_out);
  }
  EXPECT_EQ(quits, 1);
  // Once the loop is over, a second signal ends the process the default way.
  struct sigaction now {};
  ASSERT_EQ(::sigaction(GetParam(), nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

}  // namespace
}  // namespace tavik::shell

/*
 * Checks that the reconnect backoff doubles up to a cap, resets, and never overflows. It also
 * checks the cancellation token: copies share one state, and callbacks run on a given executor. A
 * callback can be woken from another thread, is posted at once if registered after cancel, and is
 * skipped once its registration is released.
 */
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "audio/speech/cancellation_token.h"
#include "audio/speech/reconnect_backoff.h"

namespace tavik::audio {
namespace {

using namespace std::chrono_literals;

TEST(ReconnectBackoff, DoublesUpToTheCapAndResets) {
  // Starting at 250ms with an 8000ms cap, each call doubles until the cap and then stays there;
  // reset() starts again at 250ms.
  ReconnectBackoff backoff({250ms, 8000ms});
  std::vector<long> delays;
  for (int i = 0; i < 8; ++i) delays.push_back(static_cast<long>(backoff.next_delay().count()));
  EXPECT_EQ(delays, (std::vector<long>{250, 500, 1000, 2000, 4000, 8000, 8000, 8000}));
  backoff.reset();
  EXPECT_EQ(backoff.next_delay(), 250ms);
}

TEST(ReconnectBackoff, HugeCapDoesNotOverflow) {
  // Doubling max/3 gives 2max/3, and the next doubling would pass max. Every delay must stay
  // positive, so none may wrap around.
  ReconnectBackoff backoff({std::chrono::milliseconds::max() / 3, std::chrono::milliseconds::max()});
  for (int i = 0; i < 5; ++i) EXPECT_GT(backoff.next_delay().count(), 0);
}

TEST(CancellationToken, CopiesShareTheState) {
  CancellationToken token;
  const CancellationToken clone = token;
  EXPECT_FALSE(clone.is_cancelled());
  token.cancel();
  // A second cancel is harmless, and the copy still sees the first.
  token.cancel();
  EXPECT_TRUE(clone.is_cancelled());
}

TEST(CancellationToken, WakesARunLoopFromAnotherThread) {
  boost::asio::io_context loop(1);
  boost::asio::steady_timer timer(loop, std::chrono::hours(1));
  CancellationToken token;
  // The registration is kept until the end of the test; the callback runs on the loop's executor,
  // so timer.cancel() happens on the loop's thread.
  auto registration = token.on_cancel(loop.get_executor(), [&timer] { timer.cancel(); });
  bool woke = false;
  timer.async_wait([&](boost::system::error_code error) {
    woke = error == boost::asio::error::operation_aborted;
  });
  std::thread canceller([token] { token.cancel(); });
  loop.run();  // returns only once the timer was cancelled
  canceller.join();
  EXPECT_TRUE(woke);
}

TEST(CancellationToken, RegistrationAfterCancelRunsAtOnce) {
  boost::asio::io_context loop(1);
  CancellationToken token;
  token.cancel();
  int runs = 0;
  // Registering on an already cancelled token posts the callback, which runs once when the loop
  // runs.
  auto registration = token.on_cancel(loop.get_executor(), [&runs] { ++runs; });
  loop.run();
  EXPECT_EQ(runs, 1);
}

TEST(CancellationToken, ReleasedRegistrationDoesNotRun) {
  boost::asio::io_context loop(1);
  CancellationToken token;
  int runs = 0;
  {
    // Destroyed at the end of this scope before any cancel, so this callback can never run.
    auto registration = token.on_cancel(loop.get_executor(), [&runs] { ++runs; });
  }
  // Cancelled after the post but before the run loop got to it.
  auto late = std::make_unique<CancellationToken::Registration>(
      token.on_cancel(loop.get_executor(), [&runs] { ++runs; }));
  token.cancel();
  late.reset();
  loop.run();
  // Neither callback ran: the first registration ended before cancel, and the second was released
  // before the loop reached the posted call.
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace tavik::audio

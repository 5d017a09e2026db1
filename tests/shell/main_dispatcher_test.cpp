/*
 * Checks MainDispatcher, which runs posted work on the main context's thread, and BlockingTasks,
 * which runs each job on a thread of its own. run_loop_until pumps the default GLib main context
 * on the test thread without blocking until a condition holds or ten seconds pass, standing in for
 * the application's main loop.
 */
#include "platform/linux/shell/main_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/linux/shell/task_pools.h"

namespace tavik::shell {
namespace {

// Runs the default main context on this thread until `done` holds.
template <class Pred>
void run_loop_until(Pred done) {
  // The deadline keeps a broken dispatcher from hanging the run; the checks that follow then fail
  // instead.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
}

TEST(MainDispatcher, RunsWorkFromManyThreadsInPostingOrderPerThread) {
  auto dispatcher = MainDispatcher::create();
  constexpr int kThreads = 4, kEach = 500;
  // There is one list per posting thread, and only this thread, pumping the loop, appends to them.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> finished{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        dispatcher->post([&, t, i] {
          EXPECT_TRUE(dispatcher->is_main_thread());
          seen[t].push_back(i);
          ++finished;
        });
    });
  for (auto& thread : threads) thread.join();
  // Nothing posted runs until this thread pumps the loop, so all 2000 items run here, after the
  // joins.
  run_loop_until([&] { return finished == kThreads * kEach; });
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kEach));
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(order[i], i);
  }
  dispatcher->close();
}

TEST(MainDispatcher, CallWaitsForTheMainThreadAndRunsInlineThere) {
  auto dispatcher = MainDispatcher::create();
  // On the main thread: no queueing, no deadlock.
  auto inline_result = dispatcher->call<int>([] { return Result<int>(7); });
  EXPECT_EQ(inline_result.value(), 7);

  std::optional<Result<int>> from_worker;
  std::thread worker([&] {
    from_worker = dispatcher->call<int>([&]() -> Result<int> {
      return dispatcher->is_main_thread() ? Result<int>(42) : Result<int>(make_error("off main"));
    });
  });
  // The worker blocks inside call until this loop runs its function, which sees the main thread
  // and returns 42.
  run_loop_until([&] { return from_worker.has_value(); });
  worker.join();
  ASSERT_TRUE(from_worker.has_value());
  EXPECT_EQ(from_worker->value(), 42);
  dispatcher->close();
}

TEST(MainDispatcher, AfterCloseWorkIsRefusedAndWaitersGetAnError) {
  auto dispatcher = MainDispatcher::create();
  std::optional<Result<int>> waiting;
  std::thread worker([&] { waiting = dispatcher->call<int>([] { return Result<int>(1); }); });
  // Close while the worker's call is queued (or before it is): it must not hang.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  dispatcher->close();
  worker.join();
  ASSERT_TRUE(waiting.has_value());
  EXPECT_FALSE(waiting->ok());
  // Once closed, post reports refusal by returning false.
  EXPECT_FALSE(dispatcher->post([] {}));
}

TEST(BlockingTasks, EachTaskRunsOnItsOwnThreadAndReportsThroughItsFuture) {
  BlockingTasks tasks;
  std::promise<void> release;
  auto gate = release.get_future().share();
  // Two tasks that wait for each other would deadlock on a single thread.
  std::atomic<int> started{0};
  // Task a waits on a gate that only b opens, and b waits until both have started, so both finish
  // only if they run at the same time.
  auto a = tasks.spawn([&] { ++started; gate.wait(); });
  auto b = tasks.spawn([&] { ++started; while (started < 2) std::this_thread::yield(); release.set_value(); });
  a.get();
  b.get();
  auto failing = tasks.spawn([] { throw std::runtime_error("boom"); });
  // An exception thrown inside a task is rethrown from its future's get.
  EXPECT_THROW(failing.get(), std::runtime_error);
  tasks.stop();
  auto refused = tasks.spawn([] {});
  // After stop, spawn still returns a future, but its get throws future_error.
  EXPECT_THROW(refused.get(), std::future_error);
}

}  // namespace
}  // namespace tavik::shell
